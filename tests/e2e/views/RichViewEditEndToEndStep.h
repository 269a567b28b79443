#pragma once

// The end-to-end step "RichViewEdit": the bound rich-text editor in full
// editing mode with formatted text, a list, a table, a picture, a face and a
// link.
void RegisterRichViewEditEndToEndStep();
