import { cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { apiClient } from '../api/client';
import type { AuthReply } from '../api/types';
import { secretStore } from '../secrets/secret_store';
import { pageStore } from '../storage/page_storage';
import { LoginModal } from './LoginModal';

const reply = { token: 't', user: { id: 'u1', displayName: 'Pat' } } as unknown as AuthReply;

function open(allowClose = true) {
  const onLoginSuccess = vi.fn();
  const onClose = vi.fn();
  const view = render(<LoginModal onLoginSuccess={onLoginSuccess} onClose={onClose} allowClose={allowClose} />);
  const field = (label: string) => screen.getByLabelText(label, { exact: false, selector: 'input' }) as HTMLInputElement;
  const type = (label: string, value: string) => fireEvent.change(field(label), { target: { value } });
  const submit = () => fireEvent.submit(view.container.querySelector('form')!);
  return { onLoginSuccess, onClose, field, type, submit };
}

afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

describe('LoginModal', () => {
  it('a sign-in whose token cannot be kept says so, and completes when the player goes on', async () => {
    vi.spyOn(apiClient, 'login').mockResolvedValue(reply);
    let kept: (cause: string | null) => void = () => undefined;
    const whenKept = vi.spyOn(secretStore, 'whenKept').mockReturnValue(new Promise((resolve) => (kept = resolve)));
    const dialog = open(false);
    dialog.type('Email Address', 'pat@studio.test');
    dialog.type('Password', 'abcd');
    dialog.submit();
    await waitFor(() => expect(whenKept).toHaveBeenCalledWith('web_api_token'));
    // Not done before the launcher has answered.
    expect(dialog.onLoginSuccess).not.toHaveBeenCalled();
    kept('Failed to record the secret\'s name in /data/keyring_index.json: No space left on device');
    expect((await screen.findByTestId('session-only-notice')).textContent).toBe(
      "You are signed in for this session only: Failed to record the secret's name in /data/keyring_index.json: No space left on device.",
    );
    expect(dialog.onLoginSuccess).not.toHaveBeenCalled();
    fireEvent.click(screen.getByRole('button', { name: 'Continue' }));
    expect(dialog.onLoginSuccess).toHaveBeenCalledWith(reply.user);
    expect(dialog.onClose).toHaveBeenCalledTimes(1);
  });

  it('says signed in only once the account record is kept, or says it could not be', async () => {
    vi.spyOn(apiClient, 'login').mockResolvedValue(reply);
    vi.spyOn(secretStore, 'whenKept').mockResolvedValue(null);
    let kept: (cause: string | null) => void = () => undefined;
    const recordKept = vi.spyOn(pageStore, 'whenKept').mockReturnValue(new Promise((resolve) => (kept = resolve)));
    const dialog = open(false);
    dialog.type('Email Address', 'pat@studio.test');
    dialog.type('Password', 'abcd');
    dialog.submit();
    await waitFor(() => expect(recordKept).toHaveBeenCalledWith('tovren_launcher_user'));
    expect(dialog.onLoginSuccess).not.toHaveBeenCalled();
    kept('QuotaExceededError: The quota has been exceeded.');
    expect((await screen.findByTestId('session-only-notice')).textContent).toBe('You are signed in for this session only: QuotaExceededError: The quota has been exceeded.');
    expect(dialog.onLoginSuccess).not.toHaveBeenCalled();
  });

  it('a sign-in whose token is kept closes at once', async () => {
    vi.spyOn(apiClient, 'login').mockResolvedValue(reply);
    vi.spyOn(secretStore, 'whenKept').mockResolvedValue(null);
    const dialog = open();
    dialog.type('Email Address', 'pat@studio.test');
    dialog.type('Password', 'abcd');
    dialog.submit();
    await waitFor(() => expect(dialog.onClose).toHaveBeenCalled());
    expect(dialog.onLoginSuccess).toHaveBeenCalledWith(reply.user);
    expect(screen.queryByTestId('session-only-notice')).toBeNull();
  });

  it.each([
    ['an empty display name', '', undefined],
    ['a blank display name', '   ', undefined],
    ['a padded display name', '  Nova ', 'Nova'],
  ])('registration with %s sends %j', async (_name, displayName, sent) => {
    const register = vi.spyOn(apiClient, 'register').mockResolvedValue(reply);
    const dialog = open();
    fireEvent.click(screen.getByRole('button', { name: 'Create Account' }));
    dialog.type('Email Address', ' new@studio.test ');
    dialog.type('Display Name', displayName);
    dialog.type('Confirm Password', 'abcd');
    fireEvent.change(screen.getAllByPlaceholderText('••••••••••••')[0], { target: { value: 'abcd' } });
    dialog.submit();
    await waitFor(() => expect(dialog.onClose).toHaveBeenCalled());
    expect(register).toHaveBeenCalledWith('new@studio.test', 'abcd', sent);
    expect(dialog.onLoginSuccess).toHaveBeenCalledWith(reply.user);
  });

  it('switching modes clears the error and keeps what was typed', () => {
    const dialog = open();
    fireEvent.click(screen.getByRole('button', { name: 'Create Account' }));
    dialog.type('Email Address', 'pat@studio.test');
    fireEvent.change(screen.getAllByPlaceholderText('••••••••••••')[0], { target: { value: 'abcd' } });
    dialog.type('Confirm Password', 'abce');
    dialog.submit();
    expect(screen.getByRole('alert').textContent).toBe('Passwords do not match.');
    fireEvent.click(screen.getByRole('button', { name: 'Sign in' }));
    expect(screen.queryByRole('alert')).toBeNull();
    expect(dialog.field('Email Address').value).toBe('pat@studio.test');
    expect((screen.getByPlaceholderText('••••••••••••') as HTMLInputElement).value).toBe('abcd');
  });

  it.each([
    ['the web API text', new Error('Invalid email or password'), 'Invalid email or password'],
    ['the fallback', new Error(''), 'Authentication failed'],
  ])('a refused sign-in shows %s and keeps the dialog open', async (_name, failure, shown) => {
    vi.spyOn(apiClient, 'login').mockRejectedValue(failure);
    const dialog = open();
    dialog.type('Email Address', 'pat@studio.test');
    fireEvent.change(screen.getByPlaceholderText('••••••••••••'), { target: { value: 'abcd' } });
    dialog.submit();
    await waitFor(() => expect(screen.getByRole('alert').textContent).toBe(shown));
    expect(dialog.onClose).not.toHaveBeenCalled();
    expect((document.querySelector('button[type=submit]') as HTMLButtonElement).disabled).toBe(false);
  });

  it.each([
    [true, 1],
    [false, 0],
  ])('allowClose %s shows %s close buttons', (allowClose, count) => {
    open(allowClose);
    expect(screen.queryAllByRole('button', { name: 'Close' })).toHaveLength(count);
  });
});
