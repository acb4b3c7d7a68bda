// The match callout toast; it lives in beacon/.
export { MatchBeaconToast, type MatchBeaconToastProps } from './beacon/MatchBeaconToast';
