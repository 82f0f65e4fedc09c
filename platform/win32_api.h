#pragma once
// <windows.h> for our Windows files. Its macros that pick the A or W form of a call would also
// rename our own functions of the same names (profile.h, prompts.h), so they are taken back;
// Windows code calls the A or W form by its full name.
#include <windows.h>

#undef GetPrivateProfileInt
#undef WritePrivateProfileString
#undef MessageBox
