#pragma once
// Resource identifiers shared by the resource script and the code.

#define IDI_GAMESHELL 1
#define IDD_GAME 100
#define IDD_LOGIN 129

// Login window (template 129).
#define IDC_LOGIN_CLOSE 1000
#define IDC_LOGIN_BROWSER 1001
#define IDC_LOGIN_MINIMIZE 1002

// Game window (template 100).
#define IDC_GAME_CLOSE 1010
#define IDC_GAME_CACHE 1011
#define IDC_GAME_BROWSER 1012
#define IDC_GAME_TITLE 1013
#define IDC_GAME_TRAY 1014
#define IDC_GAME_WINDOW 1015
#define IDC_GAME_MINIMIZE 1016
#define IDC_GAME_PICTURE 1017
#define IDC_GAME_PAY 1018
#define IDC_GAME_WEB 1019
#define IDC_GAME_SERVICE 1020
#define IDC_GAME_FORUM 1021
#define IDC_GAME_REFRESH 1022
