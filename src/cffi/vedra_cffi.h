/* The core's C interface, for the interpreters that call it through cffi (PyPy). cffi reads this
   file as it stands, so it holds plain C declarations and integer constants only.

   A kind is 0 SemVer, 1 DotSeparated, 2 Other, 3 Version. Texts are UTF-8, given as bytes and a
   size. No function throws: each gives one of the results below. After VEDRA_FAULT, the fault's
   notice has been written to standard error and `vedra_take_fault` gives its message; memory
   that a function hands out is freed with `vedra_release`. */

#define VEDRA_ACCEPTED 0
#define VEDRA_REFUSED 1
#define VEDRA_NO_MEMORY 2
#define VEDRA_FAULT 3

/* The fields of a value, as `vedra_parse` gives them and `vedra_form` takes them:
     [0] the kind of the value (never Version)
     [1] [2] [3] major, minor and patch of a SemVer
     [4] the number of texts of the first list (SemVer: pre-release; DotSeparated: parts; Other:
         1, its value), or -1 when a SemVer has none
     [5] the number of texts of the second list (SemVer: build), or -1 when there is none */
#define VEDRA_FIELDS 6

/* Parses `text` as `kind`. Accepted: `out` [0] to [5] the fields as above, and where the texts
   of the lists lie in `text`, joined by single dots: [6] [7] the bytes from and to which the first
   list's lie, [8] [9] the second list's. */
#define VEDRA_PARSED 10
int vedra_parse(int kind, const char *text, size_t size, int64_t *out);

/* For a text that `vedra_parse` refused as `kind`: the message of its error, the report (with
   colour and call stack as the environment says). */
int vedra_refusal(int kind, const char *text, size_t size, char **message, size_t *message_size);

/* The text form (`debug` 0), the debug form (`debug` 1) or the debug form as a Version holds
   it (`debug` 2) of the value whose `fields` are as above, followed by the size in bytes of each
   text of its lists in order; the texts' bytes lie one after another in `texts`. */
int vedra_form(const int64_t *fields, const char *texts, int debug, char **form, size_t *form_size);

/* The message of the fault that the last call on this thread reported. */
int vedra_take_fault(char **message, size_t *message_size);

void vedra_release(char *memory);

/* The fixed text of the module named `name` (a message, a docstring, a piece of one), or NULL. */
const char *vedra_text(const char *name);

/* Raises the internal fault `message` (its notice written to standard error): VEDRA_FAULT. */
int vedra_fault(const char *message);

/* The object kept for the life of the process: `object` unless one is kept already (NULL: none
   is kept yet). */
void *vedra_keep(void *object);
