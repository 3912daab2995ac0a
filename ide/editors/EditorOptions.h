#pragma once
// The editor options that the text models read on every use. The settings
// file sets them; a tab size below 1 is never taken.

int GetTabSize();
void SetTabSize(int tabSize);
