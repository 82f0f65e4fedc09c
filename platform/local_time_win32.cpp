/*
 * Copies the system's SYSTEMTIME field by field; the leading :: picks the Windows function over
 * the one defined here.
 */
#include "platform/local_time.h"
#include "platform/win32_api.h"

namespace orv {

LocalTime GetLocalTime() {
    SYSTEMTIME st{};
    ::GetLocalTime(&st);
    LocalTime t;
    t.year = st.wYear;
    t.month = st.wMonth;
    t.day = st.wDay;
    t.hour = st.wHour;
    t.minute = st.wMinute;
    t.second = st.wSecond;
    t.millisecond = st.wMilliseconds;
    return t;
}

}  // namespace orv
