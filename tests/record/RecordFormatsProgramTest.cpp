// The record's formats for monitoring systems, written by `tarnel record` about real children and
// read back by strict readers and by Prometheus's own tools.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "tests/helpers/FileText.h"
#include "tests/helpers/TempTree.h"
#include "tests/helpers/TestChild.h"
#include "tests/record/RunTarnel.h"

namespace tarnel::test {
namespace {

using Record = std::vector<std::string>;

// RFC 4180 read strictly: CRLF after every record, quotes only around a whole field and doubled
// inside it, no bare CR or LF outside quotes, every record as wide as the header. Empty on any
// breach, with the reason in why.
std::vector<Record> strictCsv(const std::string& text, std::string& why) {
    // records gathers finished records, while record and field are buffers reused across the loop.
    // i is the single cursor shared by both parse branches and by fail, so fail always reports the
    // offset where parsing stopped.
    std::vector<Record> records;
    Record record;
    std::string field;
    std::size_t i = 0;
    // The lambda captures i by reference, so the offset in why is taken at the moment of failure.
    // It returns an empty vector, which means an input that breaks a rule and an empty input both
    // come back empty.
    auto fail = [&](const std::string& reason) {
        why = reason + " at byte " + std::to_string(i);
        return std::vector<Record>{};
    };
    // Each pass reads one field. A comma starts the next field of the same record, and only CRLF
    // closes a record. For example, a,"b""c" followed by CRLF yields the record {a, b"c}.
    while (i < text.size()) {
        field.clear();
        if (text[i] == '"') {
            // Inside quotes every byte is kept, including comma, CR and LF. Two quotes in a row
            // stand for one quote, and ++i skips the second of them. A single quote closes the
            // field.
            for (++i;; ++i) {
                if (i >= text.size()) {
                    return fail("unclosed quote");
                }
                if (text[i] == '"') {
                    if (i + 1 < text.size() && text[i + 1] == '"') {
                        field += '"';
                        ++i;
                        continue;
                    }
                    // This leaves i on the byte after the closing quote. Anything there other than
                    // a comma or CRLF, such as the x in "a"x, falls through to the CRLF check and
                    // fails.
                    ++i;
                    break;
                }
                field += text[i];
            }
        } else {
            // An unquoted field stops at a comma, CR or LF without consuming it, so the checks
            // below decide what that byte means.
            for (; i < text.size() && text[i] != ',' && text[i] != '\r' && text[i] != '\n'; ++i) {
                if (text[i] == '"') {
                    return fail("quote inside an unquoted field");
                }
                field += text[i];
            }
        }
        record.push_back(field);
        // A comma goes straight on to the next field and skips the end-of-record checks. A comma
        // just before CRLF therefore adds an empty last field: a,CRLF gives {a, ""}.
        if (i < text.size() && text[i] == ',') {
            ++i;
            continue;
        }
        // compare with a count of 2 also covers the end of the text. When i equals the size, the
        // empty remainder differs from CRLF, so a missing final CRLF fails, and so does a bare CR
        // or LF.
        if (text.compare(i, 2, "\r\n") != 0) {
            return fail("a record that does not end in CRLF");
        }
        i += 2;
        // The first record, the header, fixes the width. Every later record must have exactly as
        // many fields as the header.
        if (!records.empty() && record.size() != records.front().size()) {
            return fail("a record of " + std::to_string(record.size()) + " fields");
        }
        // record is cleared after the move so that it is certainly empty before it collects the
        // next record's fields.
        records.push_back(std::move(record));
        record.clear();
    }
    // This is reached only when the text ends exactly after a CRLF.
    return records;
}

// The exit status of a shell command line.
int shell(const std::string& command) {
    // std::system runs the line through the shell and returns a wait status, not an exit code.
    const int status = std::system(command.c_str());
    // A command ended by a signal maps to -1, which never equals the 0 that the callers expect.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The word is wrapped in single quotes, inside which the shell treats nothing as special. Each
// embedded quote closes the quoting, adds an escaped quote and reopens it, so it's becomes
// 'it'\''s'.
std::string quotedForShell(const std::string& s) {
    std::string q = "'";
    for (char c : s) {
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return q + "'";
}

// command -v exits with 0 only when the name is found. Its output is discarded, so only the status
// decides the result.
bool haveProgram(const char* name) {
    return shell(std::string("command -v ") + name + " >/dev/null 2>&1") == 0;
}

// Each test gets a fresh TempTree, and every file path in the tests is built with dir_.path.
class RecordFormats : public ::testing::Test {
  protected:
    TempTree dir_;
};

TEST_F(RecordFormats, CsvOfARestartedProgramReadsBackStrictlyWithOneRestartRow) {
    // A comma and a quote in the path: the fields that hold it must be quoted.
    const std::string program = dir_.path("watched, \"child\"");
    // The child binary is copied to the odd path so that --file names a program whose path must be
    // quoted in every row.
    std::filesystem::copy_file(TestChild::programPath(), program);
    const std::string out = dir_.path("record.csv");
    Tarnel run(dir_, {"record", "--file", program, "--cycle", "100", "--quiet", "--out", out,
                      "--format", "csv"});
    // rows counts the parsed records, header included. While a row is only partly written,
    // strictCsv returns empty and the count is 0, so a torn row is never counted.
    auto rows = [&] {
        std::string why;
        return strictCsv(fileText(out), why).size();
    };
    std::optional<TestChild> first = TestChild::startAgain(program);
    ASSERT_TRUE(first);
    // Three records means the header plus two samples, so the first child is being sampled before
    // it is asked to burn.
    ASSERT_TRUE(waitFor([&] { return rows() >= 3; })) << run.err();
    ASSERT_NE(first->ask("burn 200"), "");
    const std::size_t before = rows();
    // Two more rows after the burn make sure its processor time reaches a sample before the first
    // child is reaped.
    ASSERT_TRUE(waitFor([&] { return rows() >= before + 2; }));
    // Once the first child has ended, the second is started from the same path, so the record
    // should write exactly one restart row between the two series.
    first->reap();
    std::optional<TestChild> second = TestChild::startAgain(program);
    ASSERT_TRUE(second);
    // Six rows beyond the count taken earlier cover the restart row plus several samples of the
    // second child.
    ASSERT_TRUE(waitFor([&] { return rows() >= before + 6; }));
    run.signal(SIGTERM);
    EXPECT_EQ(run.exitStatus(), 0) << run.err();

    std::string why;
    const std::vector<Record> records = strictCsv(fileText(out), why);
    ASSERT_FALSE(records.empty()) << why;
    const Record& header = records.front();
    // A name that is not in the header yields header.size(). The ASSERT_LT below catches that case
    // before any r[...] indexes past the end of a row.
    auto column = [&](const std::string& name) {
        return static_cast<std::size_t>(std::find(header.begin(), header.end(), name) -
                                        header.begin());
    };
    const std::size_t event = column("event"), time = column("time_utc"), pid = column("pid"),
                      path = column("path"), user = column("cpu_user_seconds"),
                      system = column("cpu_system_seconds"), restarts = column("restarts"),
                      resident = column("resident_bytes");
    ASSERT_LT(std::max({event, time, pid, path, user, system, restarts, resident}), header.size());

    int restartRows = 0;
    double lastUser = 0;
    double lastSystem = 0;
    std::string lastPid;
    // Index 0 is the header, so data rows start at 1.
    for (std::size_t i = 1; i < records.size(); ++i) {
        const Record& r = records[i];
        // SCOPED_TRACE adds the row index to any failure reported inside this loop.
        SCOPED_TRACE(i);
        EXPECT_EQ(r[path], program);
        // time_utc must be an ISO 8601 UTC stamp to whole seconds: 20 characters, a T at index 10
        // and a Z at the end.
        EXPECT_EQ(r[time].size(), 20U);
        EXPECT_EQ(r[time][10], 'T');
        EXPECT_EQ(r[time].back(), 'Z');
        // A restart row carries the new process's pid, which must differ from the last sampled
        // pid. Its restarts field is already 1, and it has no resident size.
        if (r[event] == "restart") {
            ++restartRows;
            EXPECT_NE(r[pid], lastPid);
            EXPECT_EQ(r[restarts], "1");
            EXPECT_EQ(r[resident], "");
            continue;
        }
        ASSERT_EQ(r[event], "sample");
        // restarts counts up over the whole record. It is 0 in samples before the restart row and
        // 1 in samples after it.
        EXPECT_EQ(r[restarts], restartRows == 0 ? "0" : "1");
        EXPECT_GT(std::stoll(r[resident]), 0);
        // The counters run on across the restart.
        EXPECT_GE(std::stod(r[user]), lastUser);
        EXPECT_GE(std::stod(r[system]), lastSystem);
        lastUser = std::stod(r[user]);
        lastSystem = std::stod(r[system]);
        lastPid = r[pid];
    }
    // The loop counted the restart rows, and the single restart must give exactly one.
    EXPECT_EQ(restartRows, 1);
    // The burn's 200 ms are all there; how the kernel splits them between user and system time
    // depends on the machine's load.
    EXPECT_GE(lastUser + lastSystem, 0.15);
}

TEST_F(RecordFormats, JsonLinesStayValidForAnyBytesOfAPath) {
    // A backslash, a line feed and a byte that is no UTF-8 in the executable's name.
    const std::string program = dir_.path("odd\\name\n\xff");
    std::optional<TestChild> child = TestChild::startCopy(program);
    ASSERT_TRUE(child);
    const std::string out = dir_.path("record.jsonl");
    // With --count 3 the record ends after three samples, which matches the three lines the check
    // script expects.
    Tarnel run(dir_, {"record", "--pid", std::to_string(child->pid()), "--cycle", "100", "--count",
                      "3", "--quiet", "--out", out, "--format", "jsonl"});
    ASSERT_EQ(run.exitStatus(), 0) << run.err();

    // The script decodes the output as UTF-8, which fails on any raw 0xff byte. It also requires a
    // final newline, exactly three JSON objects numbered 1 to 3, and path, program and pid values
    // that match the arguments.
    const std::string check = dir_.path("check.py");
    dir_.write("check.py",
               "import json, sys\n"
               "data = open(sys.argv[1], 'rb').read().decode('utf-8')\n"
               "assert data.endswith('\\n')\n"
               "lines = data.split('\\n')[:-1]\n"
               "assert len(lines) == 3, lines\n"
               "for n, line in enumerate(lines, 1):\n"
               "    o = json.loads(line)\n"
               "    assert o['sample'] == n, o\n"
               "    assert o['path'] == sys.argv[2], (o['path'], sys.argv[2])\n"
               "    assert o['program'] == 'odd\\\\\\\\name\\\\n\\\\377', o['program']\n"
               "    assert o['resident_bytes'] > 0 and o['cpu_user_seconds'] >= 0\n"
               "    assert o['pid'] == int(sys.argv[3])\n");
    // This is the path as the JSON is expected to show it. The backslash is doubled, the line feed
    // is written as backslash-n and the 0xff byte as backslash-377, the same escaping the script
    // expects in program.
    const std::string shown = dir_.path("odd\\\\name\\n\\377");
    // python3 exits with 0 only when every assert passes. On failure, the record's text is printed
    // with the message.
    EXPECT_EQ(shell("python3 " + quotedForShell(check) + " " + quotedForShell(out) + " " +
                    quotedForShell(shown) + " " + std::to_string(child->pid())),
              0)
        << fileText(out);
}

TEST_F(RecordFormats, PrometheusToolsAcceptTheMetricsAndTheTextfile) {
    // Without promtool there is nothing to check against, so the test is skipped instead of
    // failing.
    if (!haveProgram("promtool")) {
        GTEST_SKIP() << "promtool is not installed";
    }
    // The space in the program's name has to be turned into something a metric label and a
    // textfile name can hold.
    std::optional<TestChild> child = TestChild::startCopy(dir_.path("my server"));
    ASSERT_TRUE(child);
    ASSERT_NE(child->ask("burn 100"), "");
    const std::string out = dir_.path("record.om");
    dir_.makeDirectory("textfiles");
    // --textfile-dir asks for a .prom file alongside the OpenMetrics output, and --label-pid adds
    // the pid label that is checked below.
    Tarnel run(dir_, {"record", "--pid", std::to_string(child->pid()), "--cycle", "100", "--count",
                      "3", "--quiet", "--out", out, "--format", "openmetrics", "--textfile-dir",
                      dir_.path("textfiles"), "--label-pid"});
    ASSERT_EQ(run.exitStatus(), 0) << run.err();
    // The textfile's name is built from the program's name "my server", with a tarnel_ prefix and
    // the space replaced by an underscore.
    const std::string prom = dir_.path("textfiles/tarnel_my_server.prom");
    const std::string text = fileText(prom);
    EXPECT_NE(text.find("pid=\"" + std::to_string(child->pid()) + "\""), std::string::npos);
    EXPECT_TRUE(text.ends_with("\n"));
    // Only the file itself: no temporary is left behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.path("textfiles")),
                            std::filesystem::directory_iterator()),
              1);

    // promtool check metrics reads the exposition from standard input. The redirection passes the
    // .prom file to it.
    EXPECT_EQ(shell("promtool check metrics < " + quotedForShell(prom)), 0) << text;
    // The OpenMetrics parser of Prometheus reads the whole exposition, # EOF and time stamps
    // included, as it does when it takes a file in.
    EXPECT_EQ(shell("promtool tsdb create-blocks-from openmetrics " + quotedForShell(out) + " " +
                    quotedForShell(dir_.path("blocks")) + " >/dev/null"),
              0)
        << fileText(out);
    // The OpenMetrics exposition must close with the # EOF line followed by a newline.
    EXPECT_TRUE(fileText(out).ends_with("\n# EOF\n"));

    // A tree's metrics hold the count of its processes, and the tools accept them alike.
    const std::string treeOut = dir_.path("tree.om");
    // The second record writes to the same textfile directory for the same program, so it replaces
    // the same .prom file, which is read again below.
    Tarnel tree(dir_, {"record", "--pid", std::to_string(child->pid()), "--tree", "--cycle", "100",
                       "--count", "3", "--quiet", "--out", treeOut, "--format", "openmetrics",
                       "--textfile-dir", dir_.path("textfiles")});
    ASSERT_EQ(tree.exitStatus(), 0) << tree.err();
    const std::string treeText = fileText(prom);
    // The TYPE line must be directly followed by the gauge's sample line, with a label set.
    EXPECT_NE(
        treeText.find("# TYPE tarnel_process_tree_processes gauge\ntarnel_process_tree_processes{"),
        std::string::npos)
        << treeText;
    EXPECT_EQ(shell("promtool check metrics < " + quotedForShell(prom)), 0) << treeText;
    EXPECT_EQ(shell("promtool tsdb create-blocks-from openmetrics " + quotedForShell(treeOut) +
                    " " + quotedForShell(dir_.path("treeblocks")) + " >/dev/null"),
              0)
        << fileText(treeOut);
}

TEST_F(RecordFormats, AReaderOfTheTextfileNeverSeesHalfOfIt) {
    std::optional<TestChild> child = TestChild::start();
    ASSERT_TRUE(child);
    ASSERT_EQ(child->ask("spin"), "ok");
    Tarnel run(dir_, {"record", "--pid", std::to_string(child->pid()), "--cycle", "100", "--quiet",
                      "--textfile-dir", dir_.root()});
    const std::string prom = dir_.path("tarnel_tarnel_test_child.prom");
    // This waits for the first version of the file before the read loop, because an empty read
    // would fail the first assertion.
    ASSERT_TRUE(waitFor([&] { return !fileText(prom).empty(); })) << run.err();
    std::vector<ino_t> versions;
    // 10000 reads race against rewrites every 100 ms. Each read must see a whole file, starting
    // with the HELP line and ending with the restart count of 0.
    for (int read = 0; read < 10000; ++read) {
        struct stat info {};
        const std::string text = fileText(prom);
        ASSERT_TRUE(text.starts_with("# HELP tarnel_process_cpu_seconds_total ")) << read;
        ASSERT_TRUE(text.ends_with("} 0\n")) << read << text;  // the last line: no restart
        // Each new inode number marks a replaced file. A file rewritten in place keeps one inode,
        // so three or more versions show that the file was swapped while the reads went on.
        if (stat(prom.c_str(), &info) == 0 &&
            (versions.empty() || versions.back() != info.st_ino)) {
            versions.push_back(info.st_ino);
        }
    }
    run.signal(SIGTERM);
    EXPECT_EQ(run.exitStatus(), 0) << run.err();
    // The record replaced the file while it was read.
    EXPECT_GE(versions.size(), 3U);
}

// A loopback port that was free a moment ago.
int freePort() {
    // sin_port is 0 from the value initialisation, so bind lets the kernel pick a free port, and
    // getsockname reads that port back.
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    // port stays 0 if the socket, bind or getsockname fails.
    int port = 0;
    if (fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0) {
        port = ntohs(address.sin_port);
    }
    if (fd >= 0) {
        // Closing the socket frees the port for a server to take. Nothing holds it in the
        // meantime, so another process may take it first.
        close(fd);
    }
    return port;
}

// The body of an HTTP GET on the loopback port; empty when there is no answer.
std::string httpGet(int port, const std::string& target) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    std::string response;
    if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        // HTTP/1.0 with Connection: close makes the server close after one response, which is what
        // ends the read loop below.
        const std::string request =
            "GET " + target + " HTTP/1.0\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
        // The request goes in a single write. A short or failed write leaves response empty, and
        // so the result is empty too.
        if (write(fd, request.data(), request.size()) == static_cast<ssize_t>(request.size())) {
            char buffer[65536];
            // Reading goes on until end of file or an error, so the whole response is collected.
            for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) {
                response.append(buffer, static_cast<std::size_t>(n));
            }
        }
    }
    if (fd >= 0) {
        close(fd);
    }
    // The body starts after the first blank line. The status must be 200, found at index 8, which
    // is right after HTTP/1.x and its space, as in HTTP/1.1 200 OK.
    const std::size_t body = response.find("\r\n\r\n");
    return response.starts_with("HTTP/1.") && response.find(" 200 ") == 8 &&
                   body != std::string::npos
               ? response.substr(body + 4)
               : std::string();
}

// Every byte except letters, digits, underscore, dot and hyphen is percent-encoded, so a space
// becomes %20 and { becomes %7B.
std::string urlEncoded(const std::string& text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char ch : text) {
        // The cast to unsigned char keeps isalnum within its defined input range and keeps c >> 4
        // between 0 and 15.
        const auto c = static_cast<unsigned char>(ch);
        if (std::isalnum(c) != 0 || c == '_' || c == '.' || c == '-') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            // The high four bits come first, then the low four, each as an upper-case hex digit.
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

// A server of the test's own, its output in files of the test's folder, stopped at the end.
class Server {
  public:
    // argv holds pointers into args, taken with the non-const data(). args lives on in the forked
    // child's copy until execvp replaces it.
    Server(const TempTree& dir, const std::string& name, std::vector<std::string> args)
        : log_(dir.path(name + ".log")) {
        std::vector<char*> argv;
        for (std::string& a : args) {
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        pid_ = fork();
        if (pid_ == 0) {
            // In the child, standard output and error both go to the log file, which is truncated
            // at each start.
            const int out = open(log_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(out, STDOUT_FILENO);
            dup2(out, STDERR_FILENO);
            // execvp searches PATH for argv[0]. If it fails, the child exits with 127, the shell's
            // status for a command not found.
            execvp(argv[0], argv.data());
            _exit(127);
        }
    }
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;
    // The server gets SIGTERM and up to 30 s to exit and be reaped, then SIGKILL and a blocking
    // wait, so it does not outlive the test.
    ~Server() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            if (!waitFor([&] { return waitpid(pid_, nullptr, WNOHANG) == pid_; }, 30s)) {
                kill(pid_, SIGKILL);
                waitpid(pid_, nullptr, 0);
            }
        }
    }
    std::string log() const { return fileText(log_); }

  private:
    std::string log_;
    pid_t pid_ = -1;
};

TEST_F(RecordFormats, PrometheusScrapesTheRecordThroughNodeExporter) {
    // Both servers are needed, so the test is skipped if either program is missing.
    if (!haveProgram("prometheus") || !haveProgram("prometheus-node-exporter")) {
        GTEST_SKIP() << "prometheus or prometheus-node-exporter is not installed";
    }
    // A child that keeps one processor busy.
    std::optional<TestChild> child = TestChild::start();
    ASSERT_TRUE(child);
    ASSERT_EQ(child->ask("spin"), "ok");
    dir_.makeDirectory("textfiles");
    Tarnel run(dir_, {"record", "--pid", std::to_string(child->pid()), "--cycle", "250", "--quiet",
                      "--textfile-dir", dir_.path("textfiles")});

    const int exporterPort = freePort();
    // Only the textfile collector is enabled. The scrape then holds just the record's metrics and
    // the collector's own error gauge.
    Server exporter(dir_, "node-exporter",
                    {"prometheus-node-exporter",
                     "--web.listen-address=127.0.0.1:" + std::to_string(exporterPort),
                     "--collector.disable-defaults", "--collector.textfile",
                     "--collector.textfile.directory=" + dir_.path("textfiles")});
    // The exporter reads the file without an error.
    ASSERT_TRUE(waitFor([&] {
        // The condition holds once the metric appears and node_textfile_scrape_error is 0, which
        // means the exporter parsed the file without error.
        const std::string metrics = httpGet(exporterPort, "/metrics");
        return metrics.find("tarnel_process_cpu_seconds_total{") != std::string::npos &&
               metrics.find("node_textfile_scrape_error 0") != std::string::npos;
    })) << exporter.log()
        << run.err();

    const int prometheusPort = freePort();
    // A 1 s scrape interval gives the 5 s rate window below several samples to work with.
    dir_.write("prometheus.yml",
               "global:\n"
               "  scrape_interval: 1s\n"
               "scrape_configs:\n"
               "  - job_name: tarnel\n"
               "    static_configs:\n"
               "      - targets: ['127.0.0.1:" +
                   std::to_string(exporterPort) + "']\n");
    Server prometheus(dir_, "prometheus",
                      {"prometheus", "--config.file=" + dir_.path("prometheus.yml"),
                       "--storage.tsdb.path=" + dir_.path("tsdb"),
                       "--web.listen-address=127.0.0.1:" + std::to_string(prometheusPort)});

    // The busy thread's processor time, as Prometheus computes it from the scraped counter:
    // one processor, less what a loaded machine leaves it.
    const std::string query =
        "/api/v1/query?query=" +
        urlEncoded(
            "sum(rate(tarnel_process_cpu_seconds_total{program=\"tarnel_test_child\"}[5s]))");
    // The regex takes the quoted value string from the first "value":[time,"v"] pair in the
    // query's JSON answer.
    const std::regex value(R"re("value":\[[^,]+,"([^"]+)"\])re");
    // -1 is printed in the failure message when no value was ever read.
    double share = -1;
    EXPECT_TRUE(waitFor(
        [&] {
            std::smatch match;
            const std::string body = httpGet(prometheusPort, query);
            if (!std::regex_search(body, match, value)) {
                return false;
            }
            share = std::stod(match[1]);
            // The test accepts 0.4 to 1.1 of a processor, allowing for load on the machine and for
            // scrape timing.
            return share >= 0.4 && share <= 1.1;
        },
        120s))
        << "rate " << share << "\n"
        << prometheus.log();
    // SIGTERM ends the record, and a status of 0 shows it ended cleanly.
    run.signal(SIGTERM);
    EXPECT_EQ(run.exitStatus(), 0) << run.err();
}

}  // namespace
}  // namespace tarnel::test
