#pragma once

#include "services/photos/PhotoLibraryService.h"

#include <memory>

// The engine's gateway, or one over the process-wide library when none was given. The
// stand-in is never stored: the scan takes a missing gateway to mean no library access.
inline std::shared_ptr<const PhotoLibraryService> photoLibraryOrDefault(
    const std::shared_ptr<PhotoLibraryService>& service)
{
    if (service)
        return service;
    return std::make_shared<const PhotoLibraryService>();
}
