/* The core's C interface, for the interpreters that call it through cffi (PyPy). cffi reads this
   file as it stands, so it holds plain C declarations and integer constants only.

   Texts are UTF-8, given as bytes and a size. No function throws: each gives one of the results
   below. After VEDRA_FAULT, the fault's notice has been written to standard error and
   `vedra_take_fault` gives its message; memory that a function hands out is freed with
   `vedra_release`. */

#define VEDRA_ACCEPTED 0
#define VEDRA_REFUSED 1
#define VEDRA_NO_MEMORY 2
#define VEDRA_FAULT 3

/* The kinds of value, and of class. */
#define VEDRA_SEMVER 0
#define VEDRA_DOT_SEPARATED 1
#define VEDRA_OTHER 2
#define VEDRA_VERSION 3

/* --- the classes as Python sees them ------------------------------------------------------------ */

/* What a field holds. */
#define VEDRA_NUMBER 0             /* an int from 0 to 4294967295 */
#define VEDRA_TEXT 1               /* a str */
#define VEDRA_TEXT_LIST 2          /* a list of str */
#define VEDRA_OPTIONAL_TEXT_LIST 3 /* a list of str, or None */

/* What the keyword form does when a field's keyword is absent. */
#define VEDRA_MISSING_REQUIRED 0 /* TypeError `missing_keyword` */
#define VEDRA_INVALID_INPUT 1    /* ValueError `invalid_input` */
#define VEDRA_LEFT_EMPTY 2       /* the field holds no list */

/* A field: a property and, in the keyword form, a keyword, both under `name`. */
typedef struct {
    const char *name;
    int type;
    int absent;
    const char *doc;
} vedra_field;

/* A class: its name, the kind of value it holds, its docstring (the text signature, a line "--",
   an empty line, the documentation) and its fields, in the order the keyword form reads them. */
typedef struct {
    const char *name;
    int kind;
    const char *doc;
    size_t field_count;
    const vedra_field *fields;
} vedra_class;

/* The four classes, in the order of their kinds. */
const vedra_class *vedra_classes(void);

/* The fixed text of the module named `name` (a message, a docstring, a piece of one), or NULL. */
const char *vedra_text(const char *name);

/* --- values ------------------------------------------------------------------------------------- */

/* A list of texts: how many texts it holds (-1: the list is absent). In a parse's result, `start`
   and `end` are the bytes of the parsed text from and to which its texts lie, joined by single
   dots; where a value is given, its texts' sizes and bytes follow the value (`vedra_form`). */
typedef struct {
    int64_t count;
    int64_t start;
    int64_t end;
} vedra_texts;

typedef struct {
    uint32_t major;
    uint32_t minor;
    uint32_t patch;
    vedra_texts rc;
    vedra_texts meta;
} vedra_semver;

typedef struct {
    vedra_texts parts;
} vedra_dot_separated;

typedef struct {
    vedra_texts value; /* one text */
} vedra_other;

/* A value of one kind (never Version): the member that `kind` names holds it. */
typedef struct {
    int kind;
    vedra_semver semver;
    vedra_dot_separated dot_separated;
    vedra_other other;
} vedra_value;

/* Parses `text` as `kind`; accepted, `out` holds the value. */
int vedra_parse(int kind, const char *text, size_t size, vedra_value *out);

/* For a text that `vedra_parse` refused as `kind`: the message of its error, the report (with
   colour and call stack as the environment says). */
int vedra_refusal(int kind, const char *text, size_t size, char **message, size_t *message_size);

/* The text form (`form` 0), the debug form (1) or the debug form as a Version holds it (2) of
   `value`, whose lists' texts are, in the order of its fields, `sizes` bytes long each and lie
   one after another in `texts`. */
int vedra_form(const vedra_value *value, const int64_t *sizes, const char *texts, int form,
               char **out, size_t *out_size);

/* --- faults, memory, the module ----------------------------------------------------------------- */

/* The message of the fault that the last call on this thread reported. */
int vedra_take_fault(char **message, size_t *message_size);

void vedra_release(char *memory);

/* Raises the internal fault `message` (its notice written to standard error): VEDRA_FAULT. */
int vedra_fault(const char *message);

/* The object kept for the life of the process: `object` unless one is kept already (NULL: none
   is kept yet). */
void *vedra_keep(void *object);
