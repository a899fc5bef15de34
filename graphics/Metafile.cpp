#include "graphics/Metafile.h"

#include "graphics/GraphicsErrors.h"

void TMetafile::LoadFromStream(FileStream&) { throw EInvalidGraphic(graphics_messages::kMetafileInvalid); }
