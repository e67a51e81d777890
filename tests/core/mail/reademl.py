#!/usr/bin/python3
# Reads an e-mail file with python's email parser and prints what a mail program would see, one line
# each: the decoded headers, the body, then per attachment its file name and the SHA-256 of its bytes.
import email
import email.policy
import hashlib
import sys

with open(sys.argv[1], 'rb') as f:
    message = email.message_from_binary_file(f, policy=email.policy.default)
if message.defects:
    print('defects: %r' % message.defects)
for header in ('X-Unsent', 'Subject', 'To', 'Cc', 'Bcc'):
    print('%s: %s' % (header, message.get(header, '')))
print('body: %r' % message.get_body(preferencelist=('plain',)).get_content())
for part in message.iter_attachments():
    print('attachment: %s %s %s' % (part.get_filename(), part.get_content_type(),
                                    hashlib.sha256(part.get_payload(decode=True)).hexdigest()))
