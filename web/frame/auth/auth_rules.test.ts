import { describe, expect, it } from 'vitest';
import { checkNewPassword, checkSignIn } from './auth_rules';

describe('sign-in checks', () => {
  it.each([
    ['login', '  pat@studio.test  ', 'secret', '', { email: 'pat@studio.test' }],
    ['login', 'pat@studio', 'secret', '', { error: 'Please enter a valid email address.' }],
    ['login', 'pat.studio.test', 'secret', '', { error: 'Please enter a valid email address.' }],
    ['login', '   ', 'secret', '', { error: 'Please enter a valid email address.' }],
    ['login', 'pat@studio.test', 'abc', '', { error: 'Password must be at least 4 characters long.' }],
    ['login', 'pat@studio.test', '    ', '', { email: 'pat@studio.test' }],
    ['register', 'pat@studio.test', 'abc', 'xyz', { error: 'Password must be at least 4 characters long.' }],
    ['register', 'pat@studio.test', 'abcd', 'abce', { error: 'Passwords do not match.' }],
    ['register', 'pat@studio.test', 'abcd', 'abcd', { email: 'pat@studio.test' }],
    ['login', 'pat@studio.test', 'abcd', 'other', { email: 'pat@studio.test' }],
  ] as const)('%s with "%s" / "%s" / "%s"', (mode, email, password, confirmPassword, expected) => {
    expect(checkSignIn({ mode, email, password, confirmPassword })).toEqual(expected);
  });
});

describe('new password checks', () => {
  it.each([
    ['12345', '12345', 'New password must be at least 6 characters long.'],
    ['123456', '123457', 'New passwords do not match. Please re-type to confirm.'],
    ['123456', '123456', null],
  ])('%s / %s', (next, confirm, expected) => expect(checkNewPassword(next, confirm)).toBe(expected));
});
