#pragma once
// zintra-headless --commands: the dialog worked by commands read from standard input, one a
// line, each answered by one line on standard output, so that a test can pull and re-plug the
// receiver between them:
//   open                      choose the port and press 打开       -> "open: yes|no"
//   close                     press 关闭 when open                  -> "open: no"
//   log data|protocol FILE    click the log's box, answering FILE  -> "data log: ticked|unticked"
//   wait-lost S               wait up to S s for the link to end   -> "lost: yes|no"
//   pump MS                   run the dialog's messages MS ms      -> "pumped"
//   state                     the button, the log boxes, the hint  -> "state: ..."
//   ports                     the port list, in its order          -> "ports: COM8 COM1 ..."
//   quit                      end                                   -> "bye"
// Dialog thread only; standard input is read on a thread of its own.
#include <string>

#include "tools/zintra_headless/win32_headless_support.h"

namespace orv {

// Runs commands until "quit" or the end of standard input; the exit status.
int RunCommandLoop(CZintraWin32Dlg& dlg, CHeadlessPrompts& prompts, const std::string& port);

}  // namespace orv
