// The Windows files of the platform layer: paths in any script, exclusive output files, the
// program's own path, the settings folders and the filter library.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "filter/filter_binding.h"
#include "platform/app_dirs.h"
#include "platform/device_monitor.h"
#include "platform/file_io.h"
#include "platform/local_time.h"
#include "platform/out_file.h"
#include "platform/port_map.h"
#include "platform/profile.h"
#include "platform/program_path.h"
#include "platform/serial_comm_map.h"
#include "platform/win32_api.h"
#include "platform/win32_text.h"
// After <windows.h>, which it needs.
#include <dbt.h>

namespace orv {
namespace {
namespace fs = std::filesystem;

// A fresh folder with a Chinese name, removed afterwards.
class Win32Files : public ::testing::Test {
  protected:
    // The process id and the test's name keep runs at the same time in separate folders. Clearing
    // first matters because an id can come round again and find the leftovers of an aborted run.
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               FsPath("orv-测试-" + std::to_string(::GetCurrentProcessId()) + "-" +
                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    // The test body's locals are destroyed before this runs, so output files it left open no
    // longer stand in the way of the deletion.
    void TearDown() override { fs::remove_all(dir_); }
    // Goes through u8string because the platform functions take UTF-8, while path::string() would
    // convert to the system's code page. An empty name gives the folder with a trailing backslash.
    std::string Path(const std::string& name) const {
        const std::u8string dir = dir_.u8string();
        return std::string(dir.begin(), dir.end()) + "\\" + name;
    }
    // Binary mode keeps "\r\n" as the two bytes on disk. A file that cannot be opened also reads
    // as "", so an empty result alone does not prove that the file exists.
    static std::string Contents(const std::string& path) {
        std::ifstream in(FsPath(path), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    fs::path dir_;
};

TEST(Win32Text, Utf8AndUtf16RoundTrip) {
    // The last text is one character of four UTF-8 bytes, which takes a surrogate pair in UTF-16.
    const std::string texts[] = {"", "COM3", "宋体", "心率 72 次/分", "\xF0\x9F\x92\x93"};
    for (const std::string& t : texts) EXPECT_EQ(Narrow(Widen(t)), t);
    // A round trip would also pass if both directions were wrong in the same way, so one result is
    // compared with known code units.
    EXPECT_EQ(Widen("宋体"), std::wstring(L"\u5B8B\u4F53"));
}

TEST(Win32Text, ErrorsCarryTheSystemsText) {
    const Status st = StatusFromWin32("open COM9", ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(st.ok());
    EXPECT_EQ(st.error(), ERROR_FILE_NOT_FOUND);
    // rfind with position 0 tests for a prefix. What follows is checked for being there but not
    // for its words, which depend on the system's language.
    EXPECT_EQ(st.message().rfind("open COM9: ", 0), 0u) << st.message();
    EXPECT_GT(st.message().size(), std::string("open COM9: ").size());
}

TEST_F(Win32Files, ChineseFileNamesWorkForSettingsAndFiles) {
    const std::string ini = Path("设置.ini");
    ASSERT_TRUE(WritePrivateProfileString("串口", "Baud", "115200", ini));
    ASSERT_TRUE(WritePrivateProfileString("Port", "Com", "3", ini));
    // Sections and keys are found whatever their case. The default of 0 differs from the stored
    // numbers, so a failed lookup would show.
    EXPECT_EQ(GetPrivateProfileInt("串口", "baud", 0, ini), 115200);
    EXPECT_EQ(GetPrivateProfileInt("port", "COM", 0, ini), 3);
    // The file carries its Chinese name on disk, as the system sees it.
    EXPECT_NE(::GetFileAttributesW((Widen(Path("")) + L"\u8BBE\u7F6E.ini").c_str()),
              INVALID_FILE_ATTRIBUTES);

    const std::string text = Path("记录.txt");
    std::FILE* f = OpenFile(text, "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("72 \r\n", f);
    std::fclose(f);
    EXPECT_EQ(Contents(text), "72 \r\n");
}

TEST_F(Win32Files, OutputFileIsExclusiveAndEmptiedOnlyWhenOpened) {
    const std::string path = Path("日志.log");
    { std::ofstream(FsPath(path), std::ios::binary) << "old contents"; }
    COutFile first;
    ASSERT_TRUE(first.Open(path).ok());
    // Eight bytes: six characters, the carriage return and the line feed.
    ASSERT_TRUE(first.Write("line 1\r\n", 8).ok());

    COutFile second;
    const Status refused = second.Open(path);
    EXPECT_FALSE(refused.ok());
    EXPECT_NE(refused.message().find("in use"), std::string::npos) << refused.message();
    EXPECT_FALSE(second.IsOpen());

    first.Close();
    // The refused second opening must not have emptied the file. It is read after Close because
    // the first holder keeps it exclusively until then.
    EXPECT_EQ(Contents(path), "line 1\r\n");
    ASSERT_TRUE(second.Open(path).ok());
    second.Close();
    // An opening that succeeds does empty the file, even when nothing is written afterwards.
    EXPECT_EQ(Contents(path), "");
}

// Each refusal reaches the user by its meaning; only another program's hold reads "in use".
TEST_F(Win32Files, RefusedOutputFilesAndSettingsSayWhatRefusedThem) {
    // Stays open through the loop, so the first case meets a file that is really held.
    COutFile holder;
    ASSERT_TRUE(holder.Open(Path("held.txt")).ok());
    // A folder with a file's name, for the case where the path exists but cannot be written as a
    // file.
    ASSERT_TRUE(fs::create_directories(dir_ / "folder.txt"));
    struct Case {
        std::string path;
        const char* meaning;
    };
    const Case cases[] = {
        {Path("held.txt"), "the file is in use by another program"},
        {Path("missing\\rec.txt"), "the folder does not exist"},
        {Path("folder.txt"), "it is a folder"},
        {Path("bad<name>.txt"), "the name is not a valid file name"},
    };
    for (const Case& c : cases) {
        COutFile file;
        const Status st = file.Open(c.path);
        EXPECT_FALSE(st.ok()) << c.path;
        EXPECT_EQ(st.message(), "open " + c.path + ": " + c.meaning);
        EXPECT_EQ(st.message().find("busy"), std::string::npos) << st.message();
    }
    const Status settings = WritePrivateProfileString("a", "b", "c", Path("missing\\x.ini"));
    // The message names the .tmp file because settings are first written to a temporary file
    // beside the real one, and creating that is what fails here.
    EXPECT_EQ(settings.message(),
              "create " + Path("missing\\x.ini") + ".tmp: the folder does not exist");
}

TEST(Win32Program, PathIsTheRunningExecutable) {
    const std::string path = ProgramPath();
    EXPECT_TRUE(IsAbsoluteWindowsPath(path)) << path;
    EXPECT_EQ(ProgramNameOf(path), "platform_win32_test");
    // The argument is ignored in favour of the running executable's own name.
    EXPECT_EQ(ProgramName("x"), "platform_win32_test");
    EXPECT_EQ(path.rfind(ProgramDir() + "\\", 0), 0u);
}

TEST(Win32Program, WithoutTheMarkerSettingsGoToAppData) {
    // The test's folder holds no marker, so it runs as an installed program would.
    const AppDirs dirs = CurrentAppDirs();
    EXPECT_FALSE(dirs.besideProgram);
    EXPECT_EQ(dirs.filterDir, ProgramDir());
    const wchar_t* appData = ::_wgetenv(L"APPDATA");
    ASSERT_NE(appData, nullptr);
    // Read as UTF-16 and narrowed, so a user name in any script compares correctly with the UTF-8
    // folder.
    EXPECT_EQ(dirs.configDir, Narrow(appData) + "\\orv");
    EXPECT_EQ(dirs.stateDir, dirs.configDir);
    // The folder has to exist by the time CurrentAppDirs has returned; the test does not create
    // it.
    const DWORD attributes = ::GetFileAttributesW(Widen(dirs.configDir).c_str());
    ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES);
    EXPECT_TRUE(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

TEST(Win32Program, LocalTimeAgreesWithTheSystem) {
    // Unqualified, the name finds the function of namespace orv; the leading :: below picks the
    // system's. The two are read one after the other, so the finer fields are checked for their
    // range and not for equality.
    const LocalTime t = GetLocalTime();
    SYSTEMTIME st{};
    ::GetLocalTime(&st);
    EXPECT_EQ(t.year, st.wYear);
    EXPECT_GE(t.month, 1);
    EXPECT_LE(t.month, 12);
    EXPECT_GE(t.day, 1);
    EXPECT_LE(t.day, 31);
    EXPECT_LT(t.millisecond, 1000);
}

TEST(Win32Filter, LoadsOrvFilterDllFromAFullPathOnly) {
    CFilterBinding b;
    // A relative folder is refused outright, and the next line tries a full path with no library
    // in it. The same object must still bind after both failures.
    EXPECT_FALSE(b.Bind("."));
    EXPECT_FALSE(b.Bind(ProgramDir() + "\\missing"));
    // The build copies OrvFilter.dll beside this test.
    ASSERT_TRUE(b.Bind(ProgramDir()));
    EXPECT_EQ(b.pfnWaveFilter(300), 300);
    // Only the one entry point is exported, under its plain name.
    EXPECT_EQ(::GetProcAddress(static_cast<HMODULE>(b.hFilterLib), "_OrvAPI_WaveFilter50@4"),
              nullptr);
}

TEST(Win32Ports, ComNumbersAreTheSystemsOwn) {
    EXPECT_EQ(ResolveComPort(7), "COM7");
    EXPECT_EQ(ResolveComPort(12), "COM12");
    // Zero is no port number and gives an empty name instead of "COM0".
    EXPECT_EQ(ResolveComPort(0), "");
    // Whatever the map holds here, only named COM ports of USB serial drivers are offered.
    for (const ComPort& p : ListComPorts()) {
        EXPECT_EQ(p.name, "COM" + std::to_string(p.number));
        EXPECT_EQ(p.kind, ComPort::Kind::UsbAdapter);
    }
    // The map's other ports are read too (Wine's holds COM1 of \Device\Serial0), none twice.
    const std::vector<SerialMapEntry> map = ReadSerialCommMap();
    const std::vector<ComPort> others = ListOtherSerialPorts();
    EXPECT_EQ(others.size(), OtherSerialPorts(map).size());
    for (const ComPort& p : others) {
        EXPECT_EQ(p.kind, ComPort::Kind::Other);
        EXPECT_EQ(p.device, p.name);
        for (const ComPort& usb : ListComPorts()) EXPECT_NE(usb.name, p.name);
    }
    // An entry of the map must end up in one of the two lists, so the map is empty exactly when
    // both are.
    EXPECT_EQ(map.empty(), UsbSerialPorts(map).empty() && others.empty());
}

// Wine sends no WM_DEVICECHANGE for its COM links, so the test sends the notices itself, as the
// system would: to the monitor's hidden window, with the system's structures.
TEST(Win32DeviceMonitor, ArrivalsAndRemovalsSentToItsWindowBecomeEvents) {
    CDeviceMonitor monitor;
    ASSERT_TRUE(monitor.Start().ok());
    // Message-only windows are not found by an ordinary search; HWND_MESSAGE has to be given as
    // the parent. The window must already exist when Start returns.
    const HWND window = ::FindWindowExW(HWND_MESSAGE, nullptr, L"OrvDeviceMonitor", nullptr);
    ASSERT_NE(window, nullptr);
    const HANDLE events = monitor.Events().Handle();
    // A timeout of 0 looks at the handle without waiting; it must not be signalled before the
    // first event.
    EXPECT_EQ(::WaitForSingleObject(events, 0), static_cast<DWORD>(WAIT_TIMEOUT));

    // The system's structure ends in a name array of one element, so the extra array gives the
    // rest of the name its room. The size field covers both parts.
    struct {
        DEV_BROADCAST_PORT_W header;
        wchar_t more[8];
    } port{};
    port.header.dbcp_size = sizeof port;
    port.header.dbcp_devicetype = DBT_DEVTYP_PORT;
    wcscpy(port.header.dbcp_name, L"COM5");
    struct {
        DEV_BROADCAST_DEVICEINTERFACE_W header;
        wchar_t more[64];
    } usb{};
    usb.header.dbcc_size = sizeof usb;
    usb.header.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
    wcscpy(usb.header.dbcc_name, L"\\\\?\\USB#VID_10C4&PID_EA60#0001");
    // SendMessageW returns after the window has handled the message, so the checks below need no
    // waiting.
    EXPECT_EQ(
        ::SendMessageW(window, WM_DEVICECHANGE, DBT_DEVICEARRIVAL, reinterpret_cast<LPARAM>(&port)),
        TRUE);
    // Changes that add or take away nothing are not events.
    EXPECT_EQ(::SendMessageW(window, WM_DEVICECHANGE, DBT_DEVNODES_CHANGED, 0), TRUE);
    EXPECT_EQ(::SendMessageW(window, WM_DEVICECHANGE, DBT_DEVICEQUERYREMOVE,
                             reinterpret_cast<LPARAM>(&usb)),
              TRUE);
    EXPECT_EQ(::SendMessageW(window, WM_DEVICECHANGE, DBT_DEVICEREMOVECOMPLETE,
                             reinterpret_cast<LPARAM>(&usb)),
              TRUE);
    EXPECT_EQ(::WaitForSingleObject(events, 0), static_cast<DWORD>(WAIT_OBJECT_0));

    // Two of the four notices count, the arrival and the completed removal, and they come out in
    // the order sent. Taking them empties the queue and clears the handle, as the checks at the
    // end show.
    const std::vector<DeviceEvent> got = monitor.TakeEvents();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].kind, DeviceEvent::Kind::Arrival);
    EXPECT_EQ(got[0].source, DeviceEvent::Source::System);
    EXPECT_EQ(got[0].name, "COM5");
    EXPECT_EQ(got[1].kind, DeviceEvent::Kind::Removal);
    EXPECT_EQ(got[1].name, "\\\\?\\USB#VID_10C4&PID_EA60#0001");
    EXPECT_EQ(::WaitForSingleObject(events, 0), static_cast<DWORD>(WAIT_TIMEOUT));
    EXPECT_TRUE(monitor.TakeEvents().empty());

    monitor.Stop();
    // Stop must have destroyed the window by the time it returns, or a later monitor's window
    // could be mistaken for this one.
    EXPECT_EQ(::FindWindowExW(HWND_MESSAGE, nullptr, L"OrvDeviceMonitor", nullptr), nullptr);
}

}  // namespace
}  // namespace orv
