// The account check against the web API, at start and whenever the user retries it while the
// service is out of reach. Only a refusal (or no stored token) signs the page out; a service
// that cannot be reached keeps the stored account signed in, with a notice saying so.
import { useCallback, useEffect, useRef, useState } from 'react';
import { apiClient } from '../frame/api/client';
import { serviceReach } from '../frame/polling/service_reach';
import type { CurrentUser } from '../frame/api/types';
import { offlineNoticeText } from '../frame/shell/offline';
import { ReplyShapeError } from '../frame/api/read_reply';

export type AccountCheckOutcome = 'account' | 'refused' | 'unreachable' | 'moved-on';

export interface AccountCheckHandlers {
  // The web API answered with the account.
  onAccount(user: CurrentUser): void;
  // It refused the stored token, or there is none: the sign-in dialog opens.
  onRefused(): void;
}

export function useAccountCheck(handlers: AccountCheckHandlers) {
  const [notice, setNotice] = useState<string | null>(null);
  const [retrying, setRetrying] = useState(false);
  const live = useRef(handlers);
  live.current = handlers;

  // Whether the notice is about an outage (not about an account reply the page could not read,
  // which another request's success says nothing about).
  const outage = useRef(false);
  // The first request that succeeds after the outage ends the notice: the service is back.
  useEffect(
    () =>
      serviceReach.onSuccess(() => {
        if (outage.current) setNotice(null);
      }),
    [],
  );

  // An answer about an account that is no longer the stored one (a switch or sign-out
  // meanwhile) is not this one's.
  const check = useCallback(async (stored: CurrentUser): Promise<AccountCheckOutcome> => {
    const stillStored = () => apiClient.getCurrentUser()?.id === stored.id;
    try {
      const reply = await apiClient.getMe();
      if (!stillStored()) return 'moved-on';
      setNotice(null);
      if (reply?.user) {
        live.current.onAccount(reply.user);
        return 'account';
      }
      live.current.onRefused();
      return 'refused';
    } catch (failure) {
      if (!stillStored()) return 'moved-on';
      console.warn('The web service could not be reached; the account stays signed in:', failure);
      outage.current = !(failure instanceof ReplyShapeError);
      setNotice(offlineNoticeText(failure));
      return 'unreachable';
    }
  }, []);

  const retry = useCallback(async (): Promise<AccountCheckOutcome> => {
    const stored = apiClient.getCurrentUser();
    if (!stored) {
      setNotice(null);
      return 'moved-on';
    }
    setRetrying(true);
    try {
      return await check(stored);
    } finally {
      setRetrying(false);
    }
  }, [check]);

  const clear = useCallback(() => {
    serviceReach.reset();
    setNotice(null);
  }, []);

  return { notice, retrying, check, retry, clear };
}
