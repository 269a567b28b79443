#pragma once

// The start-up registrations of the data-file layer: the current format as the
// data-file singleton's class (which also tells the application paths its
// extension and version), the database key generator, the product's data
// schema and mappers, the whole-file encryption of closed files, the
// application timer, the module passwords and the older format's secrets as
// data-file observers, the file options (observers of the data file and the
// data files' file options), the options notifications, the attachment
// options and the remembered logins (as the data files read them). Called once by main (and by test programs that need
// them), after the lower layers' registrations.
void RegisterXoDataFileUnits();
