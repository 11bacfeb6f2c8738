-- A decision for a number is timed when it takes the number's row, not before it waits for it: two
-- decisions for one number at the same moment are kept in the order they were written, so the later
-- one is never stamped before an account's move that came between them.
create or replace function velmora_private.decide_sms_number(p_school uuid, p_phone text, p_opted_in boolean, p_source text)
returns void
language sql security definer set search_path = pg_catalog
as $$
  insert into velmora_private.guardian_sms_number_decisions (school_id, phone, opted_in, source, decided_at)
  select p_school, p_phone, p_opted_in, case when p_opted_in then p_source end, clock_timestamp()
  where p_phone is not null
  on conflict (school_id, phone) do update
    set opted_in = excluded.opted_in, source = excluded.source, decided_at = clock_timestamp()
$$;
