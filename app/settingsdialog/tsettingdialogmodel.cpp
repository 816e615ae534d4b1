/*
 * The destructor is defined here, outside the class body.
 */
#include "app/settingsdialog/tsettingdialogmodel.h"

TSettingDialogModel::~TSettingDialogModel() = default;
