/*
 * TolvarICCard: card-driver library of the social-security / medical-insurance
 * card scheme.
 *
 * Every card function returns 1 on success and 0 on failure; a failure has
 * already been shown to the operator as exactly one message. Texts are
 * NUL-terminated; hex texts carry two digits per byte. Output buffers are
 * owned and sized by the caller: the comment above each function gives the
 * size each one needs and whether a NUL is written. Hex texts the library
 * writes use upper-case digits.
 *
 * Threads: the library serves one call at a time. Calls from several host
 * threads are queued on one lock and run whole, one after the other. The
 * operator-UI callbacks (TolvarSetOperatorUi) run inside the call that
 * shows them, on its thread and under its lock: a callback that calls any
 * function of this library gets 0 and one message, because the call that
 * showed it is not finished.
 *
 * Nothing thrown inside the library reaches the host: an internal error
 * ends the call with the message "内部错误，操作已停止！" and the result 0.
 */
#ifndef TOLVAR_ICCARD_H
#define TOLVAR_ICCARD_H

/* Calling convention of the exported functions: __stdcall in the 32-bit
 * Windows DLL (exported under their plain names, ordinals 1 to 36 in the
 * alphabetical order of the names), the platform's C convention elsewhere.
 * The host's callbacks below use the C convention on every platform. */
#if defined(_WIN32)
#define TOLVAR_CALL __stdcall
#else
#define TOLVAR_CALL
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Port, reset and card detection ---------------------------------- */
int TOLVAR_CALL OpenPort(void);
int TOLVAR_CALL ClosePort(void);
/* atrLength: 1 byte, receives the number of answer bytes (0 for a memory
 * card). atr: receives the answer to reset as raw bytes, no NUL; 33 bytes
 * hold any ISO 7816-3 answer, 256 whatever a reader's library may report.
 * Either NULL: the card is reset and its answer not copied. */
int TOLVAR_CALL ReaderReset(unsigned char* atrLength, unsigned char* atr);
int TOLVAR_CALL ReaderSet(void);
/* serial: at least 12 characters, the first 12 are used. resetInfoOut:
 * 26 characters, no NUL (27 bytes with room for the caller's own NUL);
 * untouched on a CRET card of an unknown operating-system version. */
int TOLVAR_CALL GetResetInfo(const char* serial, char* resetInfoOut);

/* ---- Path selection and file creation -------------------------------- */
int TOLVAR_CALL SelectPath(const char* path);
int TOLVAR_CALL CreateDF(int kind, const char* path, const char* fileId, const char* dfName,
             unsigned short size);
int TOLVAR_CALL CreateEF(const char* path, const char* fileId, const char* fileType,
             const char* fileSize, int option1, const char* option2, int option3,
             int option4, const char* accessRights);
int TOLVAR_CALL CreateED(void);
int TOLVAR_CALL CreateResetFile(const char* resetInfo);

/* ---- Card initialisation, keys, issuing keys -------------------------- */
int TOLVAR_CALL InitCard(const char* masterKey);
int TOLVAR_CALL ClearCard(void);
/* masterKey: the card's master key as 32 hex digits where the family needs
 * it (CRET protected keys, any TECSUN EXK); may be NULL otherwise.
 * CRET cards, for the master key (EXK, keyMode 0) and every key loaded with
 * keyMode other than 0 except a PIN: the library also writes the card's
 * challenge as 16 hex digits and a NUL at masterKey + 32, so the buffer
 * must hold 49 bytes. Other families only read it. */
int TOLVAR_CALL LoadKey(int keyLen, const char* keyType, const char* keyId, int keyParam1,
            int keyParam2, const char* keyValue, int keyMode, char* masterKey);
/* issuingKeyOut: 16 characters, no NUL (17 bytes with room for the
 * caller's own NUL). */
int TOLVAR_CALL CreatPubKey(const char* baseData, const char* keySuffix, char* issuingKeyOut);
/* Both keys: 16 raw bytes each. */
int TOLVAR_CALL InsertMKey(const unsigned char* oldMasterKey, const unsigned char* newMasterKey);

/* ---- Cardholder operations ------------------------------------------- */
int TOLVAR_CALL AllAuth(const char* key);
int TOLVAR_CALL ClearAuth(const char* key);
int TOLVAR_CALL SICSEA(const char* keyId, const char* extraByte, const char* key);
int TOLVAR_CALL VeriPIN(const char* pinId, const char* pin);
int TOLVAR_CALL ChangePIN(const char* oldPin, const char* newPin);
int TOLVAR_CALL ReloadPIN(const char* newPin, const char* divData);
int TOLVAR_CALL INUnblock(int unused);
/* dataOut receives the bytes read, raw, no NUL. CPU card: as many as the
 * card answered (normally the length asked for); 255 bytes hold any answer.
 * Memory card: position and length are decimal (a position without digits
 * is refused) and dataOut must hold `length` bytes; the Watchdata reader reads at most 255 bytes at once, the
 * Mingwah and TECSUN readers any length within the card. */
int TOLVAR_CALL ReadEF(int fileKind, const char* position, const char* length,
           unsigned char* dataOut);
int TOLVAR_CALL WriteEF(int fileKind, const char* position, const char* data);
int TOLVAR_CALL AppBlock(const char* path, const char* keyUsage, const char* keyIndex,
             const char* divData1, const char* divData2, const char* divData3);

/* ---- Purse ------------------------------------------------------------ */
/* The purse outputs are hex texts with a NUL: balance 9 bytes (8 digits),
 * terminal number 13 (12 digits), counter 5 (4 digits), TAC 9 (8 digits),
 * TAC and MAC2 17 (16 digits). Each is written as soon as it is known:
 * the terminal number once read from the PSAM, counter and balance (before
 * the transaction) after INITIALIZE, the TAC (and MAC2) once the card has
 * credited or debited the purse. When the card commits but answers with
 * fewer bytes, the call returns 0 with one message saying so and the TAC
 * buffer holds the digits of what it gave (possibly none). After a
 * purchase whose MAC2 the PSAM rejects, all four hold the transaction. */
int TOLVAR_CALL GetBalance(const char* purseId, char* balanceOut);
int TOLVAR_CALL AccountLoad(const char* cardKeyIndex, const char* smKeyIndex, const char* amount,
                const char* dateTime, const char* divData, char* terminalOut,
                char* counterOut, char* balanceOut, char* tacOut);
int TOLVAR_CALL Consume(const char* cardKeyIndex, const char* amount1, const char* amount2,
            const char* amount3, const char* dateTime, const char* divData,
            char* terminalOut, char* counterOut, char* balanceOut, char* tacMacOut);

/* ---- PSAM -------------------------------------------------------------- */
int TOLVAR_CALL PSAM_External_Auth(const char* keyId, const char* keyUsage, const char* keyIndex,
                       const char* divData1, const char* divData2,
                       const char* divData3, const char* extraByte);
/* dataOut receives the bytes read, raw, no NUL: as many as the PSAM
 * answered (normally the length asked for); 255 bytes hold any answer. */
int TOLVAR_CALL PSAM_ReadFile(const char* path, int fileKind, const char* position,
                  const char* length, unsigned char* dataOut);

/* ---- Security module ------------------------------------------------- */
int TOLVAR_CALL ConnectToHost(void);
int TOLVAR_CALL ConnectToHostByParm(const char* ip, int port, int smType, int mode);
int TOLVAR_CALL CloseConnect(void);
int TOLVAR_CALL SMTypeSet(void);
/* keyOut: the key as hex digits and a NUL: 17 bytes for keyLengthCode "1"
 * (8-byte key), 33 bytes for "2" (16-byte key). */
int TOLVAR_CALL GetKeyFromSM(const char* keyLengthCode, const char* keyIndex, const char* divData1,
                 const char* divData2, char* keyOut);
int TOLVAR_CALL SetKeyToSM(const char* newIKIndex, const char* aCardCode);

/* ======================================================================
 * Host integration
 *
 * By default the library talks to the operator headlessly: each message is
 * one line on stderr, a question is answered Cancel and a settings dialog is
 * cancelled. A host that has a user interface registers its own front end.
 * Whatever the front end, every message is also appended to the file named
 * by the environment variable SICARD_MESSAGE_LOG when it is set.
 * ==================================================================== */

/* Kinds of message box. */
enum TolvarMessageKind {
    TOLVAR_MESSAGE_PLAIN = 0,    /* OK button, no icon */
    TOLVAR_MESSAGE_ERROR = 1,    /* OK button, error (stop) icon */
    TOLVAR_MESSAGE_QUESTION = 2, /* OK and Cancel buttons, information icon */
    TOLVAR_MESSAGE_NOTICE = 3    /* system notice, OK button */
};

/* What a message box returns: the button the operator pressed. */
enum TolvarAnswer { TOLVAR_ANSWER_CANCEL = 0, TOLVAR_ANSWER_OK = 1 };

/* The reader settings dialog. The library fills the texts and the current
 * choice; the front end shows them, lets the operator choose, writes the
 * choice back and returns TOLVAR_ANSWER_OK or TOLVAR_ANSWER_CANCEL. */
#define TOLVAR_READER_MODELS 4
#define TOLVAR_READER_PORTS 6
struct TolvarReaderDialog {
    const char* title;                              /* dialog title */
    const char* modelCaption;                       /* caption of the model list */
    const char* portCaption;                        /* caption of the port group */
    const char* modelTexts[TOLVAR_READER_MODELS];   /* the model list, in order */
    const char* portTexts[TOLVAR_READER_PORTS];     /* the port buttons, in order */
    int portIds[TOLVAR_READER_PORTS];               /* identifier of each port button */
    int modelIndex; /* in/out: selected list entry, -1 for none */
    int portId;     /* in/out: identifier of the checked port button, 0 for none */
};

/* The encryption-machine settings dialog. addressFields holds the four
 * fields of the IPv4 address control, -1 for an empty field; portText is
 * the text of the port field. When the library refuses an OK (the port
 * field is not an integer) it calls the front end again with the refusal in
 * notice; the dialog stays open until the port is valid or Cancel. */
struct TolvarSmDialog {
    const char* title;
    const char* modeCaption;
    const char* modeTexts[2];   /* "前置机", "加密机" */
    const char* modelCaption;
    const char* modelTexts[2];  /* "三零所", "五十六所" */
    const char* addressCaption;
    const char* portCaption;
    const char* notice;         /* NULL, or why the last OK was refused */
    int modeIndex;              /* in/out: -1 for none */
    int modelIndex;             /* in/out: -1 for none */
    int addressFields[4];       /* in/out: 0..255, -1 for an empty field */
    char portText[32];          /* in/out: NUL-terminated */
};

struct TolvarOperatorUi {
    void* context; /* handed back unchanged to every callback */
    /* Shows one message; returns the button pressed. Required. */
    int (*messageBox)(void* context, int kind, const char* text);
    /* Runs the reader settings dialog; NULL means the dialog is cancelled. */
    int (*readerDialog)(void* context, struct TolvarReaderDialog* dialog);
    /* Runs the encryption-machine settings dialog; NULL means cancelled. */
    int (*smDialog)(void* context, struct TolvarSmDialog* dialog);
};

/* Registers the host's front end (copied); NULL, or a front end without a
 * messageBox, restores the default: windows in a graphical session, else
 * headless (SICARD_UI chooses explicitly). Returns 1 when registered.
 * Like the card functions it waits for a call in progress on another
 * thread, and it is refused (0) from inside a callback. */
int TOLVAR_CALL TolvarSetOperatorUi(const struct TolvarOperatorUi* ui);

/* Version text of the library, for example "0.1.0". */
const char* TOLVAR_CALL TolvarVersion(void);

#ifdef __cplusplus
}
#endif

#endif /* TOLVAR_ICCARD_H */
