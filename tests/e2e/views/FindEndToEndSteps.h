#pragma once

// The end-to-end steps of the record actions, the search pane and the
// recycle bin pane: "PasswordActionsMenu", "AdvancedFindPane",
// "AdvancedFindAllKinds" and "RecycleBinPane".
void RegisterFindEndToEndSteps();
