// Resource ids of the program: dialog templates and their items, menus, the accelerator
// table, cursors and the icon. String ids are named where the frame uses them.
#pragma once

// Dialog templates.
constexpr int IDD_ANALYSIS = 101;        // analysis progress
constexpr int IDD_MESSAGE_TWO = 262;     // message with OK and Cancel
constexpr int IDD_PRINT_PROGRESS = 272;
constexpr int IDD_MESSAGE_ONE = 277;     // message with OK
constexpr int IDD_MESSAGE_SAVE = 287;    // message with Save, Discard and Cancel
constexpr int IDD_COPY_PROGRESS = 357;
constexpr int IDD_DB_CHECK = 784;        // database check wait
constexpr int IDD_RECORD_FILTER = 773;   // "Record Filter": the archive database's filter
constexpr int IDD_ARCHIVE_LIST = 774;    // the archive database's list
constexpr int IDD_DB_WAIT = 779;         // the archive read-back's waiting dialog
constexpr int IDD_PATIENT_ID = 759;      // "PATIENT ID": the identity at a recording's first open
constexpr int IDD_RECORD_BROWSER = 744;
constexpr int IDD_RECORDER_TYPE = 741;
constexpr int IDD_DATA_SOURCE = 358;
constexpr int IDD_EVENT_CLASSIFICATION = 163;
constexpr int IDD_PRINT_OPTION_D = 149;
constexpr int IDD_ARCHIVE_MANAGER = 263;
constexpr int IDD_ARCHIVE_PATH = 264;
constexpr int IDD_PRINT_SELECTION = 269;
constexpr int IDD_FULL_DISCLOSURE_PAGES = 273;
constexpr int IDD_PRINT_OPTION_SET = 270;      // "SET PRINT OPTION": one option set ('D' to 'H')
constexpr int IDD_PRINT_OPTION_VIEW = 271;     // "VIEW PRINT OPTION": one option set ('A' to 'C')
constexpr int IDD_STRIP_SAVE = 240;            // "ECG save": a strip before it is saved
constexpr int IDD_SERVICE_INFO = 281;
constexpr int IDD_SERVICE = 285;
constexpr int IDD_CRITERION_MIX = 359;
constexpr int IDD_CRITERION = 745;
constexpr int IDD_SERVICE_PASSWORD = 777;
constexpr int IDD_READ_DATA = 783;
constexpr int IDD_RECORD_LIST = 778;          // "RECORD LIST": the records of a recorder
constexpr int IDD_READ_RECORDER = 268;        // "READ RECORDER": new or old patient
constexpr int IDD_SELECT_PATIENT = 275;       // "SELECT PATIENT"
constexpr int IDD_READ_PATIENT_DATA = 274;    // "READ PATIENT DATA"
constexpr int IDD_IMPORT_DATA = 278;          // "Import Data"
constexpr int IDD_VENTRIX_SELECT = 770;      // "Ventrix SELECTION"
constexpr int IDD_VENTRIX_DAY = 771;         // "Load from Ventrix"
constexpr int IDD_MULTI_CODE_LIST = 746;      // "PARAMETER LIST": the chosen codes of a multi-valued field
constexpr int IDD_CODE_LIST = 747;            // "PARAMETER LIST": one code
constexpr int IDD_ADMISSION_LIST = 751;       // "ADMISSION LIST"
constexpr int IDD_ADMISSION_LIST_READ = 752;  // "ADMISSION LIST" while a recording is downloaded
constexpr int IDD_VIEW_LIST = 754;            // "VIEW LIST": the chosen codes, read only
constexpr int IDD_SELECT_LIST = 755;          // "SELECT LIST": the station's drug and diagnosis lists
constexpr int IDD_INFO_HEADER = 742;          // "INFO-HEADER SETTING": the open recording's admission
constexpr int IDD_ADMISSION = 748;            // "PATIENT ADMISSION": a new or modified admission
constexpr int IDD_VIEW_INFO_HEADER = 749;     // "VIEW  INFO-HEADER": a read-only recording's admission
constexpr int IDD_ADMISSION_MENU = 750;       // "PATIENT ADMISSION": the admission menu
constexpr int IDD_DIARY = 753;                // "INPUT EVENTS": the patient diary
constexpr int IDD_ADMISSION_PARAMS = 756;     // "MODIFICATION of Parameters of Patient Admission"
constexpr int IDD_CHECK_LIST = 757;           // "Check the most important parameters"
constexpr int IDD_GROUP_CODE = 758;           // "GROUP CODE"
constexpr int IDD_DB_PARAMS = 772;            // "MODIFICATION of Data Base Parameters"
constexpr int IDD_INFO_HEADER_READ = 776;     // "INFO-HEADER SETTING" while a recording is downloaded
// The script editor's dialogs (ids of this program's own).
constexpr int IDD_PRG_LIST = 3101;            // "Program List": list 1001, "New" 1002
constexpr int IDD_PRG_NAME = 3102;            // "Program Name": the name 1001 (at most 12 characters)
constexpr int IDD_PRG_SAVE = 3103;            // "Saveing": "Save" 1, "Save As" 1002
constexpr int IDD_PRG_VARIABLE = 3104;        // "Insert User Variable": name 1001, size 1002, "Double" 1003
constexpr int IDD_PRG_TITLES = 3105;          // "Save the Function": title lines 1001, 1002
constexpr int IDD_PRG_CONST = 3106;           // "(i)Const value": the number 1001
constexpr int IDD_PRG_LEGEND = 3107;          // maximal value 1001, autorange 1002
constexpr int IDD_PRG_SCATTER = 3108;         // the scatter display: fields 1001 .. 1016
constexpr int IDD_PRG_BAR = 3109;             // a bar display: fields 1001 .. 1014
constexpr int IDD_PRG_TREND = 3110;           // the R, G, B trends: fields 1001 .. 1015

// Dialog items.
constexpr int IDC_PERCENT_BAR = 1039;
constexpr int IDC_HEADING = 1211;
constexpr int IDC_CAPTION_TEXT = 1212;
constexpr int IDC_MESSAGE_TEXT = 1213;
constexpr int IDC_MESSAGE_DISCARD = 3;  // the Discard button of 287, its answer too
constexpr int IDC_COPY_BAR = 1230;
constexpr int IDC_COPY_TEXT = 1231;
constexpr int IDC_PRINT_TEXT_1 = 1164;
constexpr int IDC_PRINT_TEXT_2 = 1165;
constexpr int IDC_ANAL_MINUTES = 1001;
constexpr int IDC_ANAL_STAGE = 1002;
constexpr int IDC_ANAL_SUM = 1003;
constexpr int IDC_ANAL_PERCENT = 1004;
constexpr int IDC_ANAL_VERSION = 1005;
constexpr int IDC_ANAL_BREAK = 1232;
constexpr int IDC_ANAL_STARTED = 1667;
// The script editor's dialog items: the fields from 1001 in their order.
constexpr int IDC_PRG_FIELD = 1001;
constexpr int IDC_PRG_NEW = 1002;
constexpr int IDC_PRG_SAVE_AS = 1002;
// Identity items (the admission dialog and "PATIENT ID").
constexpr int IDC_ID_NAME = 1021;
constexpr int IDC_ID_ADDRESS = 1033;
constexpr int IDC_ID_PHONE = 1035;
constexpr int IDC_ID_BIRTH_PLACE = 1491;
constexpr int IDC_ID_BIRTH_YEAR = 1492;
constexpr int IDC_ID_BIRTH_MONTH = 1493;
constexpr int IDC_ID_BIRTH_DAY = 1494;
constexpr int IDC_RECORD_NAMES = 1016;   // the record browser's names
// The record lists (263, 744): name, ID and date combos of the data folder (HD) side and the
// archive (ZIP) side; the labels of the texts 61 to 69 (744) and 61 to 63 (263).
constexpr int IDC_HD_NAMES = 1016, IDC_HD_IDS = 1017, IDC_HD_DATES = 1018;
constexpr int IDC_ZIP_NAMES = 1019, IDC_ZIP_IDS = 1020, IDC_ZIP_DATES = 1021;
constexpr int IDC_LIST_LABEL_61 = 1101;   // 1101 + (text - 61)
constexpr int IDC_ZIP_LABEL_61 = 1131;    // the archive side's labels 61 to 63
// The record browser (744): the chosen entry's texts and ticks, the preview frames.
constexpr int IDC_BROWSE_DATE = 1110, IDC_BROWSE_FILE = 1111, IDC_BROWSE_ID = 1112, IDC_BROWSE_NAME = 1113;
constexpr int IDC_BROWSE_ADDRESS = 1114, IDC_BROWSE_PHONE = 1115, IDC_BROWSE_SEX = 1116, IDC_BROWSE_AGE = 1117;
constexpr int IDC_BROWSE_HEIGHT = 1118, IDC_BROWSE_WEIGHT = 1119, IDC_BROWSE_FULL = 1120, IDC_BROWSE_ANALYSIS = 1121;
constexpr int IDC_PREVIEW_HR = 1370, IDC_PREVIEW_ST = 1372, IDC_PREVIEW_SVES = 1373, IDC_PREVIEW_VES = 1374;
constexpr int IDC_PREVIEW_QRS_N = 1378, IDC_PREVIEW_QRS_S = 1379, IDC_PREVIEW_QRS_V = 1380, IDC_PREVIEW_QRS_P = 1381;
// The archive manager (263) and its path dialog (264).
constexpr int IDC_HD_FILE = 1046, IDC_HD_FOLDER = 1047, IDC_ZIP_FILE = 1048, IDC_ZIP_FOLDER = 1049;
constexpr int IDC_AC_ERASE_HD = 1050, IDC_AC_ERASE_ZIP = 1051, IDC_AC_IMPORT = 1052, IDC_AC_EXPORT = 1053;
constexpr int IDC_AC_CHANGE = 1054, IDC_AC_TO_DB = 1055, IDC_AC_IMPORT_ALL = 1056;
constexpr int IDC_AC_FILE_LABEL_HD = 1122, IDC_AC_PATH_LABEL_HD = 1123, IDC_AC_FILE_LABEL_ZIP = 1124, IDC_AC_PATH_LABEL_ZIP = 1125;
constexpr int IDC_AC_PATH = 1057, IDC_AC_BROWSE = 1058, IDC_AC_PATH_LABEL = 1126;
// The admission list and the code-list choosers.
constexpr int IDC_READ_STATUS = 1037;    // the download status text (dialog 752)
constexpr int IDC_CHOSEN_LINES = 1387;   // the admissions; the chosen codes
constexpr int IDC_CODE_LINES = 1388;     // the code list
constexpr int IDC_LIST_ADD = 1395;
constexpr int IDC_LIST_DELETE = 1396;
constexpr int IDC_LIST_CLEAR = 1397;
constexpr int IDC_LIST_ADD_ALL = 1398;
constexpr int IDC_LIST_DELETE_ALL = 1399;
constexpr int IDC_LABEL = -1;            // labels nobody addresses
// The criterion dialogs (359, 745): the eleven combo boxes, the three switches, the artefact
// percentages as saved (1129, 1132) and of the open recording (1130, 1133) with their "<<".
constexpr int IDC_CRIT_SVES = 1115;
constexpr int IDC_CRIT_SVT = 1007;
constexpr int IDC_CRIT_VES = 1009;
constexpr int IDC_CRIT_VT = 1116;
constexpr int IDC_CRIT_RONT = 1117;
constexpr int IDC_CRIT_ASY = 1011;
constexpr int IDC_CRIT_LONG = 1012;
constexpr int IDC_CRIT_BRADY = 1013;
constexpr int IDC_CRIT_ELEVATION = 1014;
constexpr int IDC_CRIT_DEPRESSION = 1016;
constexpr int IDC_CRIT_QRS_CLASS = 1125;
constexpr int IDC_CRIT_PACEMAKER = 1215;
constexpr int IDC_CRIT_QRS_MIX = 1216;
constexpr int IDC_CRIT_PT_FILTER = 1217;
constexpr int IDC_CRIT_ARTEF1 = 1129;
constexpr int IDC_CRIT_ARTEF1_OLD = 1130;
constexpr int IDC_CRIT_ARTEF2 = 1132;
constexpr int IDC_CRIT_ARTEF2_OLD = 1133;
constexpr int IDC_CRIT_TAKE1 = 1128;
constexpr int IDC_CRIT_TAKE2 = 1134;
constexpr int IDC_CRIT_SHOW_ARTEFACTS = 5005;  // the command that writes the four percentages
// The admission dialogs (the field items are listed with the admission dialog's procedure).
constexpr int IDC_CODE_TEXT = 1046;      // patient code (748), record id p: (742/749/776), group code (758),
                                         // default e-mail (756), holding days (772)
constexpr int IDC_RECORD_ID_T = 1243;
constexpr int IDC_RECORD_ID_S = 1245;
constexpr int IDC_RESEARCHABLE = 1658;   // "researchable (patient consent)" (748)
constexpr int IDC_RESEARCHABLE_INFO = 1663;  // "Researchable:" (742/749/776)
constexpr int IDC_SEND_VENTRIX = 1575;
constexpr int IDC_SEND_CVR4 = 1666;
constexpr int IDC_SEND_CVR5 = 1667;
constexpr int IDC_EMAIL = 1484;
constexpr int IDC_BIRTH_AGE = 1514;
constexpr int IDC_DIARY_CHECK = 1478;
constexpr int IDC_DIARY_EVENTS = 1317;   // "Events during the record"
constexpr int IDC_DIARY_SETTING = 1320;
constexpr int IDC_ALL_EVENTS = 1424;     // "All events checked" (753)
constexpr int IDC_ADMIT_NEW = 1701;      // the admission menu's buttons (750)
constexpr int IDC_ADMIT_MODIFY = 1702;
constexpr int IDC_ADMIT_FROM_DB = 1703;
constexpr int IDC_PRINT_ADMISSION = 1704;
constexpr int IDC_PRINT_DIARY = 1705;
// The station's parameter dialogs (756, 772) and the service dialog (285).
constexpr int IDC_TOTAL_MEDICINE = 1751;   // " TOTAL  LIST -->> SYSTEM"
constexpr int IDC_TOTAL_CARDIAC = 1752;
constexpr int IDC_TOTAL_OTHER = 1753;
constexpr int IDC_PAGE_MEDICINE = 1754;    // " SYSTEM -->> 1. PAGE"
constexpr int IDC_PAGE_CARDIAC = 1755;
constexpr int IDC_PAGE_OTHER = 1756;
constexpr int IDC_CHECK_LIST_BUTTON = 1757;
constexpr int IDC_DB_ADDRESS = 1047;
constexpr int IDC_DB_CREATE = 1048;
constexpr int IDC_PORT_LIST = 1034;
constexpr int IDC_SW_VERSION = 1221;
constexpr int IDC_HW_ID = 1222;
constexpr int IDC_MEAS_NUM = 1223;
constexpr int IDC_STOP_MODE = 1224;
constexpr int IDC_IMPORT_PATH = 1060;
constexpr int IDC_VENTRIX_PATH = 1061;
constexpr int IDC_CARD_PATH = 1062;
constexpr int IDC_DOT_SIZE = 1063;
constexpr int IDC_ADMISSION_PARAMS = 1071;
constexpr int IDC_DB_PARAMS = 1072;
constexpr int IDC_CLOCK_CVR4 = 1073;
constexpr int IDC_CLOCK_CVR5 = 1074;
constexpr int IDC_SAVE_BREVEL = 1075;
constexpr int IDC_BATTERY_CHART = 1217;
constexpr int IDC_LOGO_PANEL = 1225;  // the service password's logo panel
// The print selection (269): per report type k = 0..7 its radio, its "Get"/"Set" button and
// its page count; the default type and the institute.
constexpr int IDC_REPORT_TYPE = 1101;      // + k
constexpr int IDC_REPORT_GET_SET = 1111;   // + k
constexpr int IDC_REPORT_PAGES = 1121;     // + k
constexpr int IDC_DEFAULT_TYPE = 1130;
constexpr int IDC_INSTITUTE = 1131;
constexpr int IDC_DEFAULT_LABEL = 1132;
constexpr int IDC_INSTITUTE_LABEL = 1133;
// The option set (270, 271): the sections, then the event kinds (their ids by kind are
// kEventKindBoxes of the option-set dialog).
constexpr int IDC_OPT_SUMMARY = 1000;
constexpr int IDC_OPT_SELECTED_EVENTS = 1001;
constexpr int IDC_OPT_TRENDS = 1014;       // to 1019: trends, extremes, ST, HRV-T, HRV-F, pacemaker
constexpr int IDC_OPT_FULL_DISCLOSURE = 1020;
// The page list of dialogs 270, 271 and 273.
constexpr int IDC_PAGES_TOTAL = 1049;      // "All pages"
constexpr int IDC_PAGE_ADD = 1066;
constexpr int IDC_PAGE_INSERT = 1067;
constexpr int IDC_PAGE_UPDATE = 1068;
constexpr int IDC_PAGE_DELETE = 1069;
constexpr int IDC_PAGE_GET = 1078;
constexpr int IDC_PAGE_CLEAR = 1083;
constexpr int IDC_PAGES_TOTAL_LABEL = 1084;
constexpr int IDC_EVENT_KINDS_LABEL = 1085;
constexpr int IDC_PAGE_LINES = 1086;
constexpr int IDC_PAGE_START = 1087;
constexpr int IDC_PAGE_END = 1088;
constexpr int IDC_PAGE_COUNT = 1089;
constexpr int IDC_PAGE_CH1 = 1090;         // to 1092: Ch 1 to Ch 3
constexpr int IDC_PAGE_VIEW = 1095;
constexpr int IDC_PAGE_START_LABEL = 1096;
constexpr int IDC_PAGE_END_LABEL = 1097;
constexpr int IDC_PAGE_COUNT_LABEL = 1098;
constexpr int IDC_PAGE_VIEW_LABEL = 1099;
// The strip save dialog (240).
constexpr int IDC_STRIP_CAPTION = 1140;
constexpr int IDC_STRIP_OLD_CAPTIONS = 1141;
constexpr int IDC_STRIP_CODE = 1142;
constexpr int IDC_STRIP_OLD_CODES = 1143;
constexpr int IDC_STRIP_PREVIEW = 1144;
constexpr int IDC_STRIP_COMMENT = 1145;
constexpr int IDC_STRIP_DATE = 1146;
constexpr int IDC_STRIP_LABEL_CAPTION = 1147;  // the labels, in the order of their fields
constexpr int IDC_STRIP_LABEL_OLD_CAPTIONS = 1148;
constexpr int IDC_STRIP_LABEL_CODE = 1149;
constexpr int IDC_STRIP_LABEL_OLD_CODES = 1150;
constexpr int IDC_STRIP_LABEL_COMMENT = 1151;
constexpr int IDC_STRIP_LABEL_DATE = 1152;

// The read-flow dialogs (741, 358, 778, 268, 275, 274, 278, 783); 1037 and 1039 above.
constexpr int IDC_READ_LIST = 1000;      // the recorder types, data sources or recorder's records
constexpr int IDC_NEW_PATIENT = 1033;    // READ RECORDER's "&New Patient"
constexpr int IDC_OLD_PATIENT = 3;       // READ RECORDER's "&Old Patient"
constexpr int IDC_PATIENT_IDS = 1017;    // SELECT PATIENT's ID combo (names: 1016)
constexpr int IDC_READ_NAME = 1040;      // READ PATIENT DATA and Import Data
constexpr int IDC_READ_ID = 1041;
constexpr int IDC_READ_SEX = 1042;
constexpr int IDC_READ_AGE = 1043;
constexpr int IDC_READ_WEIGHT = 1044;
constexpr int IDC_READ_HEIGHT = 1045;
constexpr int IDC_READ_ADDRESS = 1050;
constexpr int IDC_READ_PHONE = 1051;
constexpr int IDC_PACEMAKER_YES = 1052;  // "pacemaker present"
constexpr int IDC_PACEMAKER_NO = 1053;   // "pacemaker NOT present"
constexpr int IDC_READER_AREA = 1672;
constexpr int IDC_READ_LABEL = 1100;     // the labels 1100.. of name, ID, sex, age, weight,
                                         // height, address and phone; 1108 of the list    // "Read Data": where the outside reader shows itself

// The sibling monitor's stream and day choice (770, 771).
constexpr int IDC_VTX_STREAM = 1601;     // "1. stream" .. "8. stream": 1601 .. 1608
constexpr int IDC_VTX_PATIENTS = 1610;   // the patients of the chosen stream
constexpr int IDC_VTX_NAME = 1611;       // the patient's name
constexpr int IDC_VTX_START = 1612;      // the recording's start
constexpr int IDC_VTX_CLOSED = 1613;     // "Closed"
constexpr int IDC_VTX_IMPORTED = 1614;   // "Imported"
constexpr int IDC_VTX_UP = 1615;
constexpr int IDC_VTX_DOWN = 1616;
constexpr int IDC_VTX_GRAPH = 1617;      // the day's heart-rate curve
constexpr int IDC_VTX_DAY = 1618;        // the shown day's date and time

// Menus (the language libraries hold them under the same ids).
constexpr int IDM_MAIN = 105;
constexpr int IDM_START = 103;
constexpr int IDM_PREVIEW = 172;
constexpr int IDM_CLASS_PAGE = 104;

constexpr int IDA_MAIN = 197;            // accelerator table
constexpr int IDI_PROGRAM = 102;         // program icon
constexpr int IDCUR_PROGRAM = 243;       // program cursor
constexpr int IDCUR_WAIT = 167;          // wait cursor of the preview host

// Strings the frame itself uses.
constexpr int IDS_OK = 51;
constexpr int IDS_CANCEL = 52;
constexpr int IDS_WARNING = 150;
constexpr int IDS_SAVE = 417;
constexpr int IDS_DISCARD = 418;

// The archive read-back's filter (773) and list (774).
constexpr int IDC_FILTER_NAME = 1731;
constexpr int IDC_FROM_YEAR = 1732;
constexpr int IDC_FROM_MONTH = 1733;
constexpr int IDC_FROM_DAY = 1734;
constexpr int IDC_TO_YEAR = 1735;
constexpr int IDC_TO_MONTH = 1736;
constexpr int IDC_TO_DAY = 1737;
constexpr int IDC_FILTER_BY_TIME = 1738;
constexpr int IDC_FILTER_NAME_LABEL = 1739;
constexpr int IDC_FILTER_FROM_LABEL = 1740;
constexpr int IDC_FILTER_TO_LABEL = 1741;
constexpr int IDC_FILTER_YEAR_LABEL = 1742;
constexpr int IDC_FILTER_MONTH_LABEL = 1743;
constexpr int IDC_FILTER_DAY_LABEL = 1744;
constexpr int IDC_FILTER_YEAR_LABEL_2 = 1745;
constexpr int IDC_FILTER_MONTH_LABEL_2 = 1746;
constexpr int IDC_FILTER_DAY_LABEL_2 = 1747;
constexpr int IDC_ARCHIVE_LIST = 1748;
