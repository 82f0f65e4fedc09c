#pragma once

#include "platform/texts.h"
// The wireless demo's messages about its port and logs, shared by the dialog and the capture
// tool so both tell the same events in the same words. Plain data, no Qt.

namespace orv {

inline constexpr const char* kZintraOpenFailed = ORV_TEXT("orv", "通信端口打开失败!");
// A log that failed, by the name of its check box; the detail names the file.
inline constexpr const char* kZintraDataLogFailed =
    ORV_TEXT("orv", "数据日志文件无法写入，该日志已关闭!");
inline constexpr const char* kZintraProtocolLogFailed =
    ORV_TEXT("orv", "协议日志文件无法写入，该日志已关闭!");
// The link died on its own (adapter pulled, simulator ended); the detail is the system's reason.
// Shown with the number of bytes the receiver sent faster than they were read.
inline constexpr const char* kZintraOverrun = ORV_TEXT("orv", "接收过载: 已丢弃 %1 字节");
inline constexpr const char* kZintraPortLost = ORV_TEXT("orv", "通信端口已断开!");
// The hint line after a lost link that was being logged: the logs were closed with it.
inline constexpr const char* kZintraLogsStopped = ORV_TEXT("orv", "通信端口已断开，日志已停止保存");

}  // namespace orv
