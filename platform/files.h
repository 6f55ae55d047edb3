// The DOS file services on POSIX: case-insensitive names, record files, text files, delete and
// rename, the data directory, the run-time error with its DOS number and stable address, and the
// lock and atomic replace that let several nodes change one listing. One header per concern under
// platform/files/; this one brings them all.
#pragma once

#include "platform/files/data_directory.h"
#include "platform/files/errors.h"
#include "platform/files/lock.h"
#include "platform/files/names.h"
#include "platform/files/private_directory.h"
#include "platform/files/record_file.h"
#include "platform/files/replace.h"
#include "platform/files/text_file.h"
#include "platform/files/trust.h"
