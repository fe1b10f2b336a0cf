/* Identifiers of the library's own resources: the two settings dialogs,
 * their controls, and the string table of the reader models. Shared by the
 * resource script and the code that drives the dialogs. */
#ifndef SICARD_RESOURCE_IDS_H
#define SICARD_RESOURCE_IDS_H

#define IDD_READER_SETUP 4000
#define IDD_SM_SETUP 4001

/* Reader settings dialog. */
#define IDC_READER_MODEL 4000
#define IDC_PORT_COM1 4002
#define IDC_PORT_COM2 4003
#define IDC_PORT_COM3 4004
#define IDC_PORT_COM4 4005
#define IDC_PORT_USB1 4015
#define IDC_PORT_USB2 4016

/* Encryption-machine settings dialog. */
#define IDC_MODEL_30 4017
#define IDC_MODEL_56 4018
#define IDC_SM_ADDRESS 4019
#define IDC_SM_PORT 4020
#define IDC_MODE_FRONT_END 4021
#define IDC_MODE_MACHINE 4022

/* The reader models of the list, in list order. */
#define IDS_READER_MODEL_FIRST 1001
#define IDS_READER_MODEL_LAST 1004

#endif
