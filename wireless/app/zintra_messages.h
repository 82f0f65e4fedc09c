#pragma once
// The wireless demo's messages about its port and logs, shared by the dialog and the capture
// tool so both tell the same events in the same words. Plain data, no Qt.

namespace orv {

inline constexpr const char* kZintraOpenFailed = "通信端口打开失败!";
// A log that failed, by the name of its check box; the detail names the file.
inline constexpr const char* kZintraDataLogFailed = "数据日志文件无法写入，该日志已关闭!";
inline constexpr const char* kZintraProtocolLogFailed = "协议日志文件无法写入，该日志已关闭!";
// The link died on its own (adapter pulled, simulator ended); the detail is the system's reason.
inline constexpr const char* kZintraPortLost = "通信端口已断开!";

}  // namespace orv
