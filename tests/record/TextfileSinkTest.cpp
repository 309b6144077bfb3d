// The textfile for node_exporter, written on a real file system.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "record/TextfileSink.h"
#include "tests/helpers/FileText.h"
#include "tests/helpers/TempTree.h"

namespace tarnel::record {
namespace {

namespace fs = std::filesystem;

// Two writes in a row: only the second text remains, and the folder ends with exactly one entry,
// so no temporary or earlier copy is left beside the file.
TEST(TextfileSink, EachWriteReplacesTheWholeFileAndLeavesNothingBeside) {
    test::TempTree dir;
    const std::string path = dir.path("tarnel_child.prom");
    TextfileSink sink(path);
    ASSERT_EQ(sink.write("a 1\n"), Written::Done);
    ASSERT_EQ(sink.write("b 2\n"), Written::Done);
    EXPECT_EQ(test::fileText(path), "b 2\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.root()), fs::directory_iterator()), 1);
}

TEST(TextfileSink, ATemporaryLeftOrPlantedBesideIsReplacedNeverWrittenThrough) {
    test::TempTree dir;
    const std::string path = dir.path("tarnel_child.prom");
    // The temporary's name as the test expects the sink to choose it: the path, this process's id,
    // then ".tmp".
    const std::string temporary = path + "." + std::to_string(::getpid()) + ".tmp";
    const std::string victim = dir.path("victim");
    dir.write("victim", "keep");
    // A link and a second name of another file, where the temporary is written.
    for (const bool symbolic : {true, false}) {
        SCOPED_TRACE(symbolic);
        // The name is cleared first on each round, since creating a link or hard link fails when
        // the name already exists.
        fs::remove(temporary);
        symbolic ? fs::create_symlink(victim, temporary) : fs::create_hard_link(victim, temporary);
        TextfileSink sink(path);
        ASSERT_EQ(sink.write("a 1\n"), Written::Done) << sink.failure();
        EXPECT_EQ(test::fileText(path), "a 1\n");
        // The victim still reads "keep", so the sink never wrote through the link or through the
        // second name.
        EXPECT_EQ(test::fileText(victim), "keep");
        // symlink_status looks at the name itself, so even a leftover link whose target is gone
        // would count as present.
        EXPECT_FALSE(fs::exists(fs::symlink_status(temporary)));
    }
}

TEST(TextfileSink, AFolderThatTakesNoFileFailsNamingTheFile) {
    test::TempTree dir;
    // The folder "missing" does not exist, so the write fails and the failure names the full path
    // with the system's error text.
    const std::string path = dir.path("missing/tarnel_child.prom");
    TextfileSink sink(path);
    EXPECT_EQ(sink.write("a 1\n"), Written::Failed);
    EXPECT_EQ(sink.failure(), "Writing \"" + path + "\" failed: No such file or directory");
}

}  // namespace
}  // namespace tarnel::record
