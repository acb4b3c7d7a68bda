// The sign-in and password dialogs' own checks, run before anything is sent.
import { userMessage, withCause } from '../api/failures';

export type LoginMode = 'login' | 'register';

export interface SignInForm {
  mode: LoginMode;
  email: string;
  password: string;
  confirmPassword: string;
}

// The trimmed address to send, or the message that stops the submission.
export function checkSignIn(form: SignInForm): { email: string } | { error: string } {
  const email = form.email.trim();
  if (email === '' || !email.includes('@') || !email.includes('.')) return { error: 'Please enter a valid email address.' };
  if (form.password.length < 4) return { error: 'Password must be at least 4 characters long.' };
  if (form.mode === 'register' && form.password !== form.confirmPassword) return { error: 'Passwords do not match.' };
  return { email };
}

export function checkNewPassword(newPassword: string, confirmPassword: string): string | null {
  if (newPassword.length < 6) return 'New password must be at least 6 characters long.';
  if (newPassword !== confirmPassword) return 'New passwords do not match. Please re-type to confirm.';
  return null;
}

// The failure's own words, never the script engine's (see userMessage).
export function messageOrFallback(error: unknown, fallback: string): string {
  return userMessage(error, fallback);
}

// A sign-in whose token the launcher could not keep: it lasts until the launcher closes.
export function sessionOnlyText(cause: string): string {
  return withCause('You are signed in for this session only', cause);
}
