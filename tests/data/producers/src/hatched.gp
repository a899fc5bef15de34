# A clustered histogram in three of gnuplot's fill patterns, which its emf
# terminal writes as monochrome pattern brushes.
set terminal emf color enhanced size 480,360 font "Arial,12"
set style data histograms
set style histogram clustered gap 1
set style fill pattern 2 border -1
set title "Hatched histogram"
set key top left
set yrange [0:*]
$data << EOD
Q1 12 7 4
Q2 15 9 6
Q3 9 11 8
Q4 17 6 10
EOD
plot $data using 2:xtic(1) title "north" fs pattern 2, '' using 3 title "south" fs pattern 4, \
     '' using 4 title "west" fs pattern 5
