#pragma once
// Prompts for a dialog worked without a user: message boxes go to stderr, the save dialog is
// answered with a path given beforehand (none: cancelled), late when beforeAnswer keeps it open.
// Dialog thread only.
#include <cstdio>
#include <functional>
#include <string>

#include "platform/prompts.h"

namespace orv {

class CConsolePrompts : public IPrompts {
  public:
    explicit CConsolePrompts(std::string recordPath) : recordPath_(std::move(recordPath)) {}
    void MessageBox(const std::string& text) override {
        std::fprintf(stderr, "[message] %s\n", text.c_str());
    }
    std::optional<std::string> AskSavePath(const SaveFileRequest&) override {
        if (beforeAnswer) beforeAnswer();
        if (recordPath_.empty()) return std::nullopt;
        return recordPath_;
    }
    // Runs while the save prompt is up, as a user takes their time over it.
    std::function<void()> beforeAnswer;

  private:
    std::string recordPath_;
};

}  // namespace orv
