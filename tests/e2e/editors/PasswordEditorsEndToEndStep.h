#pragma once

// The end-to-end steps of the password-type editors: a password and an
// e-mail account, each in its editor window, and the file's first password
// in its editor on the "All Fields" page.
void RegisterPasswordEditorsEndToEndSteps();
