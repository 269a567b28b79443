#pragma once

// The end-to-end steps of the password-type editors: a password and an
// e-mail account, each in its editor window.
void RegisterPasswordEditorsEndToEndSteps();
