# Enhanced text, which the emf terminal writes as separately placed
# fragments: superscripts, subscripts and Greek letters beside plain text.
set terminal emf color enhanced size 480,360 font "Arial,12"
set encoding utf8
set title "Enhanced text: α², x_i"
set xlabel "x_i"
set ylabel "α^2 sin(x)"
set key top right
set grid
plot [0:2*pi] sin(x)**2 title "sin^2(x)" lw 2, cos(x)*0.5 title "½ cos(x_i)" dt 2 lw 2
