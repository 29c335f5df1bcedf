// The host's settings in the registry of the process: the key
// HKCU\Software\Norvale\V2\Settings, kept in the data folder's
// "registry.dat".
#pragma once

#include <string>

#include "standin/data_folder.h"
#include "standin/output.h"

namespace standin {

// Opens the data folder's registry file and records the data folder as the
// value "DataDir".
void OpenHostRegistry(const DataFolder& data);

// "registry set NAME VALUE": writes a settings value, a DWORD when VALUE is a
// decimal number, else a string; reported as "registry NAME=VALUE".
void SetHostRegistryValue(Output& output, const std::string& name, const std::string& value);

}  // namespace standin
