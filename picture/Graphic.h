#pragma once

namespace rgbhist::base {
class FileStream;
}

namespace rgbhist::picture {

// The closed set of what a picture can hold; VisitGraphic dispatches on it.
enum class TGraphicKind { Bitmap, Icon, Metafile };

// A picture's content: a bitmap, an icon or a metafile.
class TGraphic {
 public:
  virtual ~TGraphic() = default;

  virtual TGraphicKind Kind() const = 0;

  virtual int Width() const = 0;
  virtual int Height() const = 0;
  virtual bool Empty() const = 0;
  // Reads the whole file in this kind's format. On failure the graphic may be
  // left half-read; the picture then throws it away.
  virtual void LoadFromStream(base::FileStream& file) = 0;

 protected:
  TGraphic() = default;
  TGraphic(const TGraphic&) = default;
  TGraphic& operator=(const TGraphic&) = default;
};

}  // namespace rgbhist::picture
