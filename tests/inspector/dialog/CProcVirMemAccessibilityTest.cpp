// The inspector's lists as a screen reader reads them: through the accessibility bus, by another
// program, while the dialog serves them.
#include <gtest/gtest.h>
#include <wx/dataview.h>

#include <memory>

#include "inspector/dialog/CProcVirMem.h"
#include "platform/scripted/ScriptedPlatform.h"
#include "res/Resource.h"
#include "tests/support/PlatformRecords.h"
#include "tests/support/atspi/ReadTable.h"

namespace tarnel {
namespace {

TEST(InspectorAccessibility, AScreenReaderReadsTheMapInItsSortedOrderAndTheListBoxesLines) {
    ScriptedPlatform platform;
    ScriptedPlatform::Process& p = platform.addProcess(77, "/opt/t/target.bin");
    p.mappings = {
        test::mapping(0x10000, 0x13000, "r-xp", Backing::ElfFile, "/opt/t/target.bin", 1),
        test::mapping(0x13000, 0x14000, "rw-p"),
    };
    p.heaps = {{0x7F0000000000, {}}, {0x13000, {}}};

    auto dialog = std::make_unique<CProcVirMem>(platform);
    dialog->SetProcess(77);
    dialog->Show();
    auto* map = dialog->ControlAs<wxDataViewCtrl>(res::IDC_MAP);
    wxDataViewEvent click(wxEVT_DATAVIEW_COLUMN_SORTED, map, map->GetColumn(2));
    map->ProcessWindowEvent(click);

    // In the order of the dialog's controls: map, module list, heap identifiers, heap entries.
    EXPECT_EQ(test::readTableOfThisProcess(0),
              "No.\tAddress\tSize\tState\tProtect\tType\tHeap\n"
              "5\t0x7FFFFFFFF000\t\t\tNot Permit\t\t\n"
              "3\t0x00013000\t0x00001000\tCommit\tRead & Write\tPrivate\tID2\n"
              "2\t0x00010000\t0x00003000\tCommit\tExecute & Read\ttarget.bin\t\n"
              "1\t0x00000000\t0x00010000\tFree\t\t\t\n"
              "4\t0x00014000\t0x7FFFFFFEB000\tFree\t\t\tID1\n");
    EXPECT_EQ(test::readTableOfThisProcess(1), "\n/opt/t/target.bin\n");
    EXPECT_EQ(test::readTableOfThisProcess(2), "\n0x00013000\n0x7F0000000000\n");
}

}  // namespace
}  // namespace tarnel
