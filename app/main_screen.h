#pragma once

// The fixed frame: the title bar on row 1 and the function-key bar on row 25,
// drawn once at start.
void DrawMainScreen();

// The key descriptions, written into the cleared content area.
void DrawHelpPanel();
