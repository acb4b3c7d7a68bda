// The checks the dialog offers: the kvsc binaries, the web API address, the launcher update
// and a test notification. Each has its own busy flag and result, kept until the dialog closes.
import { useState } from 'react';
import { apiClient } from '../../api/client';
import { messageOrFallback } from '../../auth/auth_rules';
import type { KvscStatus } from '../../native/types';
import { nativeKvsc, nativeNotifications } from '../../native/wrappers';
import { KVSC_NOT_FOUND, TEST_NOTIFICATION, notificationErrorText, notificationSentText } from './settings_rules';
import { useTimedSlot } from './useTimedSlot';

interface ConnectionResult {
  success: boolean;
  message?: string;
}

export interface ToolChecks {
  kvscBusy: boolean;
  kvscStatus: KvscStatus | null;
  checkKvsc: (cliPath: string | null | undefined, guiPath: string | null | undefined) => Promise<void>;
  apiBusy: boolean;
  apiResult: ConnectionResult | null;
  testApi: (address: string) => Promise<void>;
  updateBusy: boolean;
  updateError: string | null;
  checkUpdate: () => Promise<void>;
  notifyBusy: boolean;
  notifyText: string | null;
  sendTestNotification: () => Promise<void>;
}

export function useToolChecks(onCheckUpdate: (() => Promise<void>) | undefined): ToolChecks {
  const [kvscBusy, setKvscBusy] = useState(false);
  const [kvscStatus, setKvscStatus] = useState<KvscStatus | null>(null);
  const [apiBusy, setApiBusy] = useState(false);
  const [apiResult, setApiResult] = useState<ConnectionResult | null>(null);
  const [updateBusy, setUpdateBusy] = useState(false);
  const [updateError, setUpdateError] = useState<string | null>(null);
  const [notifyBusy, setNotifyBusy] = useState(false);
  const [notifyText, showNotifyText] = useTimedSlot<string>();

  async function checkKvsc(cliPath: string | null | undefined, guiPath: string | null | undefined) {
    setKvscStatus(null);
    setKvscBusy(true);
    try {
      setKvscStatus(await nativeKvsc.checkStatus(cliPath, guiPath));
    } catch {
      setKvscStatus(KVSC_NOT_FOUND);
    } finally {
      setKvscBusy(false);
    }
  }

  async function testApi(address: string) {
    setApiResult(null);
    setApiBusy(true);
    try {
      setApiResult(await apiClient.testConnection(address));
    } catch (error) {
      setApiResult({ success: false, message: messageOrFallback(error, 'Connection failed') });
    } finally {
      setApiBusy(false);
    }
  }

  async function checkUpdate() {
    if (!onCheckUpdate) return;
    setUpdateError(null);
    setUpdateBusy(true);
    try {
      await onCheckUpdate();
    } catch {
      setUpdateError('Failed to check for updates');
    } finally {
      setUpdateBusy(false);
    }
  }

  async function sendTestNotification() {
    showNotifyText(null);
    setNotifyBusy(true);
    let text: string;
    try {
      await nativeNotifications.sendNotification(TEST_NOTIFICATION.title, TEST_NOTIFICATION.body);
      text = notificationSentText(navigator.userAgent);
    } catch (error) {
      text = notificationErrorText(error);
    }
    setNotifyBusy(false);
    showNotifyText(text, 6000);
  }

  return { kvscBusy, kvscStatus, checkKvsc, apiBusy, apiResult, testApi, updateBusy, updateError, checkUpdate, notifyBusy, notifyText, sendTestNotification };
}
