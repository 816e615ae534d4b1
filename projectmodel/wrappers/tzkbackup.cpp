/*
 * Reads a backup's three texts from the component, one call per read.
 */
#include "projectmodel/wrappers/tzkbackup.h"

#include "projectmodel/wrappers/tzkcalls.h"

QString TZKBackup::Id() const ZK_STR(I()->get_Id(&R))
QString TZKBackup::Name() const ZK_STR(I()->get_Name(&R))
QString TZKBackup::Date() const ZK_STR(I()->get_Date(&R))
