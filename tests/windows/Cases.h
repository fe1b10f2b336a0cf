#pragma once

// The cases of the Windows test host; each records its checks in Checks.

// The 36 functions resolve by name and by ordinal 1 to 36 to the same
// address, the host functions follow at 37 and 38, and calls of several
// arities run through the __stdcall convention.
void ExportsCase();
// The Watchdata stand-in's primitives on CNG against the shared vectors.
void PrimitivesCase();
// Issue a blank card with keys from sicard-smsim on `smPort`, load it, make
// two purchases, read the balance; TACs checked with the TAC key.
void PurseCase(int smPort);
// Messages and both dialogs through a host's callbacks; ReaderSet and
// SMTypeSet write the settings file.
void CallbackCase();
// The native message box, the question box and both native dialogs,
// driven from a helper thread as an operator would.
void NativeUiCase();
// Atomic replacement and reading of the files that hold secrets, the
// cleanup of abandoned temporaries, settings written as a group, the trace
// file, and the report of a library that does not load.
void FilesCase();
// The security-module link against a loopback listener: assembly,
// discarding, a closed peer, 0.0.0.0.
void LinkCase();
// The reader stand-ins' transports: a simulated card replaced while its
// port is open (the card image in COM2-sim under SICARD_SIM_DIR), and the
// pcsc transport on winscard.dll with no reader.
void PortsCase();
// The pcsc transport on a PC/SC service with two empty readers, "Test
// Reader 0" and "Test Reader 1" (the test winscard.dll beside the host).
void PcscCase();
// The security-module link on a Winsock that does not start (the test
// ws2_32.dll beside the host): one message per attempt, nothing left open.
void WinsockCase();
