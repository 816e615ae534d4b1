#pragma once
// The boxes a failed check of the generation run puts the user in front of; the panel that
// holds one shows and focuses it.
enum class TFocusTarget {
  UploadFolder,      // the options tab's upload folder row
  AdminLogin,        // the Security tab's boxes
  AdminPassword,
  SecurityTable,
  LoginNameField,
  LoginPasswordField,
  UserLevels,
};
