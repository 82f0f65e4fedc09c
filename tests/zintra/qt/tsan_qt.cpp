// Under the thread sanitizer: Qt here is not built with it, and its locks are futexes the
// sanitizer cannot see, so allocations Qt makes on one thread and frees on another after such a
// lock would read as races. The sanitizer ignores calls from Qt's libraries; our own code and
// the hand-overs it makes under its own mutexes stay checked.
extern "C" const char* __tsan_default_suppressions() {
    return "called_from_lib:libQt6Core.so.6\n"
           "called_from_lib:libQt6Gui.so.6\n"
           "called_from_lib:libQt6Widgets.so.6\n";
}
