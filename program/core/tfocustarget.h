#pragma once
// The boxes a failed check puts the user in front of (of the generation run, of the Security
// tab's Advanced command); the panel that holds one shows and focuses it.
enum class TFocusTarget {
  UploadFolder,      // the options tab's upload folder row
  AdminLogin,        // the Security tab's boxes
  AdminPassword,
  SecurityTable,
  LoginNameField,
  LoginPasswordField,
  UserLevels,
  FromEmail,         // the options tab's sender address on its Email Settings page
};
