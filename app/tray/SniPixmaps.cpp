/*
 * Builds each tray picture's bus form once, at every size in kSniPixmapSizes, and keeps it in
 * made_ by number until destruction; callers only borrow what Pixmap returns.
 */
#include "app/tray/SniPixmaps.h"

#include "app/tray/SniPixmap.h"

namespace tarnel {

SniPixmaps::SniPixmaps(std::function<ui::IconImage(int)> picture) : picture_(std::move(picture)) {}

SniPixmaps::~SniPixmaps() {
    for (const auto& [number, pixmap] : made_) {
        g_variant_unref(pixmap);
    }
}

GVariant* SniPixmaps::Pixmap(int number) {
    // The reference inserts a null entry on first use, so a miss is built straight into its map
    // slot.
    GVariant*& pixmap = made_[number];
    if (pixmap == nullptr) {
        const ui::IconImage image = picture_(number);
        GVariantBuilder sizes;
        g_variant_builder_init(&sizes, G_VARIANT_TYPE("a(iiay)"));
        for (const int size : kSniPixmapSizes) {
            const auto bytes = sniPixmap(image, size);
            g_variant_builder_add(
                &sizes, "(ii@ay)", size, size,
                g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, bytes.data(), bytes.size(), 1));
        }
        // Sunk so the map holds a full reference, dropped only in the destructor.
        pixmap = g_variant_ref_sink(g_variant_builder_end(&sizes));
    }
    return pixmap;
}

}  // namespace tarnel
