#pragma once
// <windows.h> without the character-set macros that would rename our own members of the same
// names (MessageBox, SetWindowText, Get/SetDlgItemText); code here always names the W calls.
#include <windows.h>

#undef MessageBox
#undef SetWindowText
#undef GetDlgItemText
#undef SetDlgItemText
