#pragma once

// Resource identifiers of NivaraDesk.exe.
#define kDeskIcon 1
