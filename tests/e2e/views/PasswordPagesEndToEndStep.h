#pragma once

// The end-to-end steps of the password list page: masked, then with the
// passwords shown; the e-mail accounts' page with a band moved, and with an
// account's details.
void RegisterPasswordPagesEndToEndSteps();
