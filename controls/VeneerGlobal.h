/*
 * Marks library symbols as exported when VENEER_BUILD_LIBRARY is defined, imported otherwise.
 */
#pragma once
#include <QtCore/qglobal.h>

#if defined(VENEER_BUILD_LIBRARY)
#  define VENEER_EXPORT Q_DECL_EXPORT
#else
#  define VENEER_EXPORT Q_DECL_IMPORT
#endif
