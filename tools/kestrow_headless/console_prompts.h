#pragma once
// Prompts for a dialog worked without a user: message boxes go to stderr, the save dialog is
// answered with a path given beforehand (none: cancelled). Dialog thread only.
#include <cstdio>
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
        if (recordPath_.empty()) return std::nullopt;
        return recordPath_;
    }

  private:
    std::string recordPath_;
};

}  // namespace orv
