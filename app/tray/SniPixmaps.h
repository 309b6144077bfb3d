// The tray pictures as the bus carries them (an array of width, height and ARGB32 bytes at each
// size), made once per picture and kept, as a host reads them again at every change.
#pragma once

#include <glib.h>

#include <functional>
#include <map>

#include "ui/IconImage.h"

namespace tarnel {

class SniPixmaps {
  public:
    explicit SniPixmaps(std::function<ui::IconImage(int)> picture);
    ~SniPixmaps();
    SniPixmaps(const SniPixmaps&) = delete;
    SniPixmaps& operator=(const SniPixmaps&) = delete;

    // Picture `number` as "a(iiay)"; owned by this object.
    GVariant* Pixmap(int number);

  private:
    std::function<ui::IconImage(int)> picture_;
    std::map<int, GVariant*> made_;
};

}  // namespace tarnel
