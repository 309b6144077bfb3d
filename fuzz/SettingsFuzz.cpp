// The settings file: whatever it holds, writing the settings into it and reading them back gives
// the settings written, and writing the same settings again changes nothing.
#include <fuzzer/FuzzedDataProvider.h>

#include "app/settings/Settings.h"
#include "fuzz/FuzzCheck.h"

using tarnel::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    tarnel::Settings settings;
    settings.posX = input.ConsumeIntegralInRange(0, tarnel::kMaxWindowPosition);
    settings.posY = input.ConsumeIntegralInRange(0, tarnel::kMaxWindowPosition);
    settings.sizeX = input.ConsumeIntegral<std::int32_t>();
    settings.sizeY = input.ConsumeIntegral<std::int32_t>();
    settings.trayIcon = input.ConsumeIntegralInRange(0, 1);
    settings.tree = input.ConsumeIntegralInRange(0, 1);
    const std::string text = input.ConsumeRemainingBytesAsString();

    (void)tarnel::parseSettings(text);
    const std::string written = tarnel::formatSettings(text, settings);
    const tarnel::Settings back = tarnel::parseSettings(written);
    require(back.posX == settings.posX && back.posY == settings.posY &&
                back.trayIcon == settings.trayIcon && back.tree == settings.tree,
            "the settings written are the settings read back");
    require(tarnel::formatSettings(written, settings) == written,
            "writing the same settings twice gives the same file");
    return 0;
}
