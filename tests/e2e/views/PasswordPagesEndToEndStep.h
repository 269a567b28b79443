#pragma once

// The end-to-end steps of the password list page: masked, then with the
// passwords shown.
void RegisterPasswordPagesEndToEndSteps();
