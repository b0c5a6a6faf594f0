#pragma once
// Resource identifiers shared by the resource script and the code.

#define IDI_GAMESHELL 1
#define IDD_GAME 100
#define IDD_LOGIN 129
