-- When a number of the caller's school was withdrawn from guardian SMS: the instant of its latest
-- decision when that is a withdrawal, else null (never decided, consented, or not a valid mobile
-- number). The administrator's SMS contact dialog reads it to say what saving the agreement
-- overrides. A text longer than any written number is not looked at.
create function public.velmora_sms_number_withdrawal(p_phone text) returns timestamptz
language plpgsql stable security definer set search_path = pg_catalog
as $$
declare
  v_school uuid := velmora_private.require_staff(false);
begin
  if velmora_private.my_role() <> 'school_admin' then
    raise exception 'Only a school administrator can check SMS permission.';
  end if;
  if char_length(p_phone) > 32 then
    return null;
  end if;
  return (select decided_at from velmora_private.guardian_sms_number_decisions
          where school_id = v_school and phone = velmora_private.sms_phone(p_phone) and not opted_in);
end $$;

revoke execute on function public.velmora_sms_number_withdrawal(text) from public, anon;
grant execute on function public.velmora_sms_number_withdrawal(text) to authenticated;
