// The socket DOOR32.SYS hands over, spoken as telnet: negotiation answered once and never a key,
// byte 255 doubled, CR NUL and CR LF one Enter, the peer closing is a lost carrier, a program
// gets the socket itself; a terminal handed over with comm type 1 is a serial line; a handle
// that is neither leaves the caller on standard input and output.
#include "kit_fixture.h"

#include <filesystem>
#include <fstream>

#include <sys/socket.h>

#include "platform/doorkit/kit_state.h"
#include "platform/doorkit/telnet.h"

namespace {

using namespace doorkit;
using namespace std::string_literals;
using kittest::Drain;
using kittest::ReadUntil;

constexpr char kIac = '\xff';
const std::string kDo = "\xff\xfd", kDont = "\xff\xfe", kWill = "\xff\xfb", kWont = "\xff\xfc";

std::string Opt(const std::string& verb, int option) {
    return verb + static_cast<char>(option);
}

TEST(TelnetCodec, AnswersOnceAndNeverHandsCommandsOn) {
    kit::TelnetCodec codec;
    EXPECT_EQ(codec.Offer(), Opt(kWill, 1) + Opt(kWill, 3));
    struct Step {
        std::string in, data, replies;
    };
    const Step steps[] = {
        // The answers to the kit's own offer need none.
        {Opt(kDo, 1) + Opt(kDo, 3), "", ""},
        // Options the kit does not take: refused once, then never again (no loops).
        {Opt(kDo, 24) + "a" + Opt(kWill, 31), "a", Opt(kWont, 24) + Opt(kDont, 31)},
        {Opt(kDo, 24) + Opt(kWill, 31) + Opt(kDo, 24), "", ""},
        // The client's own echo would double every key; go-ahead and binary are welcome.
        {Opt(kWill, 1) + Opt(kWill, 3) + Opt(kDo, 0), "",
         Opt(kDont, 1) + Opt(kDo, 3) + Opt(kWill, 0)},
        {Opt(kWill, 3) + Opt(kDo, 0), "", ""},
        // Switched off by the peer: confirmed once; a refusal of what is off needs no answer.
        {Opt(kDont, 1) + Opt(kDont, 1) + Opt(kWont, 24), "", Opt(kWont, 1)},
        // Subnegotiation, commands and a doubled 255.
        {"x\xff\xfa\x1f\x00\x50\xff\xff\x00\x18\xff\xf0y"s, "xy", ""},
        {std::string("\xff\xff\xff\xf1\xff\xf3z", 7), "\xffz", ""},
    };
    for (const Step& step : steps) {
        std::string data, replies;
        codec.Receive(step.in, data, replies);
        EXPECT_EQ(data, step.data) << testing::PrintToString(step.in);
        EXPECT_EQ(replies, step.replies) << testing::PrintToString(step.in);
    }
    // A command cut between two reads is still one command.
    std::string data, replies;
    codec.Receive("a\xff", data, replies);
    codec.Receive("\xfd", data, replies);
    codec.Receive(std::string("\x05"
                              "b",
                              2),
                  data, replies);
    EXPECT_EQ(data, "ab");
    EXPECT_EQ(replies, Opt(kWont, 5));
    EXPECT_EQ(kit::TelnetCodec::Escape("a\xff"
                                       "b\xff"),
              "a\xff\xff"
              "b\xff\xff");
}

class TelnetLinkTest : public kittest::KitTest {
  protected:
    void SetUp() override {
        KitTest::SetUp();
        dir_ = std::filesystem::temp_directory_path() /
               ("doorkit_telnet_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, sockets_), 0);
        ::fcntl(sockets_[1], F_SETFL, O_NONBLOCK);
    }
    void TearDown() override {
        KitTest::TearDown();
        for (int fd : sockets_) {
            if (fd >= 0) ::close(fd);
        }
        std::filesystem::remove_all(dir_);
    }
    // DOOR32.SYS with comm type 2 and the handle, read by a kit with no link attached.
    void Open(int handle, int commType = 2) {
        std::string path = (dir_ / "DOOR32.SYS").string();
        std::ofstream(path)
            << commType << "\r\n"
            << handle << "\r\n38400\r\nHost\r\n1\r\nAnn Caller\r\nann\r\n10\r\n30\r\n1\r\n2\r\n";
        ::setenv("DOORKIT_DROPFILE", path.c_str(), 1);
        // The local screen would be the test's standard output.
        ::setenv("DOORKIT_LOCAL", "/dev/null", 1);
        Init();
        testsupport::CatchKitExits();
        GetDorinfo("002", "");
    }
    void Peer(std::string_view bytes) {
        ASSERT_EQ(::write(sockets_[1], bytes.data(), bytes.size()),
                  static_cast<ssize_t>(bytes.size()));
    }
    std::string FromKit() { return Drain(sockets_[1]); }
    std::filesystem::path dir_;
    int sockets_[2] = {-1, -1};
};

TEST_F(TelnetLinkTest, KeysLinesAndOutputOnTheSocket) {
    Open(sockets_[0]);
    EXPECT_EQ(kit::S().kind, kit::LinkKind::Telnet);
    EXPECT_FALSE(Call().LocalMode);
    EXPECT_EQ(FromKit(), Opt(kWill, 1) + Opt(kWill, 3)) << "the offer as the link opens";

    Peer(Opt(kDo, 1) + Opt(kDo, 3) + Opt(kWill, 24) + Opt(kWill, 31) +
         "\xff\xfa\x1f\x00\x50\x00\x18\xff\xf0"s + std::string("m\r\0", 3) + "jo\r\n" +
         Opt(kWill, 24));
    EXPECT_EQ(ReadKey(), 'm');
    EXPECT_EQ(ReadKey(), '\r');
    EXPECT_EQ(InputLine(10, 8, 7), "jo") << "CR NUL and CR LF are one Enter each";
    // The refusals once, then InputLine's colour, echo and line end.
    EXPECT_EQ(FromKit(), Opt(kDont, 24) + Opt(kDont, 31) + "\x1b[0;0;37;40mjo\r\n");

    WriteText(0, 7, 0,
              "\xff"
              "a");
    Flush();
    EXPECT_EQ(FromKit(), std::string("\x1b[0;0;37;40m\xff\xff"
                                     "a"));
}

TEST_F(TelnetLinkTest, ThePeerClosingIsALostCarrier) {
    Open(sockets_[0]);
    FromKit();
    Peer("k");
    EXPECT_EQ(ReadKey(), 'k');
    ::close(sockets_[1]);
    sockets_[1] = -1;
    EXPECT_EQ(EndStatus([] { ReadKey(); }), 1);
}

TEST_F(TelnetLinkTest, AProgramGetsTheSocketWithoutTheTelnetLayer) {
    Open(sockets_[0]);
    FromKit();
    // 255 from the program reaches the peer as it is: the transfer's bytes are its own.
    std::optional<int> status = RunProgram("printf", "\\377ok");
    EXPECT_EQ(status, 0);
    EXPECT_EQ(FromKit(), "\xff"
                         "ok");
    Peer("z");
    EXPECT_EQ(ReadKey(), 'z') << "the link is the kit's again afterwards";
}

TEST_F(TelnetLinkTest, CommType1WithATerminalHandleIsASerialLine) {
    int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    int line = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
    ASSERT_GE(line, 0);
    Open(line, 1);
    EXPECT_EQ(kit::S().kind, kit::LinkKind::Serial);
    EXPECT_EQ(kit::S().serialFd, line);
    EXPECT_EQ(Call().PortNumber, 0);
    // Raw mode: the key arrives at once, without a line end.
    ASSERT_EQ(::write(master, "k", 1), 1);
    EXPECT_EQ(ReadKey(), 'k');
    WriteText(0, 7, 0, "\xff");
    Flush();
    EXPECT_EQ(ReadUntil(master, "\xff"), "\x1b[0;0;37;40m\xff") << "no telnet on a serial line";
    Init();
    EXPECT_EQ(::fcntl(line, F_GETFD), 0) << "the host's descriptor stays open";
    ::close(line);
    ::close(master);
}

TEST_F(TelnetLinkTest, AHandleThatIsNoSocketMeansStandardInputAndOutput) {
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    struct Case {
        int handle, commType;
    };
    // A pipe, a descriptor that is not open, and a socket under comm type 1 (not a terminal).
    for (Case c : {Case{pipeFds[0], 2}, Case{999, 2}, Case{sockets_[0], 1}}) {
        Open(c.handle, c.commType);
        EXPECT_EQ(kit::S().kind, kit::LinkKind::Stdio) << c.handle << " " << c.commType;
        Init();
    }
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
}

} // namespace
